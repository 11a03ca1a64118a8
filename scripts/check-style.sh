#!/bin/bash
# Checks the habits the code keeps: every C++ file of ours formatted by the root .clang-format,
# and every shell script clean under shellcheck. Prints what is wrong and fails; fix C++ files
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

[ "$status" -eq 0 ] && echo "check-style: ${#sources[@]} C++ files formatted, ${#scripts[@]} scripts clean"
exit "$status"
