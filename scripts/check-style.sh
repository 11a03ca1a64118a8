#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the habits the code keeps: every C++ file of ours formatted by the root .clang-format,
# every shell script clean under shellcheck, and every source, script and build file carrying
# the licence's SPDX line. Prints what is wrong and fails; fix C++ files
# with `clang-format -i FILE`. Files git does not track yet count too, unless it ignores them.
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
mapfile -t sources < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h')
if ! clang-format --dry-run --Werror "${sources[@]}"; then
    echo "check-style: not formatted (clang-format -i FILE fixes it)" >&2
    status=1
fi

# Scripts are told by their first line: .ci/run has no .sh.
scripts=()
while read -r file; do
    if [ -f "$file" ] && head -n 1 "$file" | grep -qE '^#!.*\b(bash|sh)$'; then
        scripts+=("$file")
    fi
done < <(git ls-files --cached --others --exclude-standard)
if ! shellcheck "${scripts[@]}"; then
    echo "check-style: shellcheck found the problems above" >&2
    status=1
fi

# Sources, scripts and build files, told by name or, for scripts, by the list above.
unlicensed=()
while read -r file; do
    [ -f "$file" ] || continue
    grep -q 'SPDX-License-Identifier: GPL-3.0-or-later' "$file" || unlicensed+=("$file")
done < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' '*.py' '*.sh' \
    '*.cmake' 'CMakeLists.txt' '*/CMakeLists.txt' '*.qrc' '*.desktop' '*.xml.in' '*.1' \
    '*.supp' .clang-format; printf '%s\n' "${scripts[@]}")
if [ ${#unlicensed[@]} -gt 0 ]; then
    printf 'check-style: no SPDX-License-Identifier line: %s\n' "${unlicensed[@]}" >&2
    status=1
fi

[ "$status" -eq 0 ] && echo "check-style: ${#sources[@]} C++ files formatted, ${#scripts[@]} scripts clean, licence lines present"
exit "$status"
