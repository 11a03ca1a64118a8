#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the habits the code keeps: every C++ file of ours formatted by the root .clang-format,
# every shell script clean under shellcheck, core/ free of widgets, DTK and the other folders, and
# every source, script and build file carrying the licence's SPDX line. Prints what is wrong and
# fails; fix C++ files with `clang-format -i FILE`. Files git does not track yet count too, unless
# it ignores them. In a tree without git metadata (a release tarball, a copy) every file counts but
# those that .gitignore names.
set -euo pipefail
cd "$(dirname "$0")/.."

for tool in clang-format clang-tidy shellcheck pyflakes3; do
    if ! command -v "$tool" >/dev/null; then
        echo "check-style: $tool is not installed (scripts/setup.sh --ci installs it)" >&2
        exit 1
    fi
done

# The tree's files, relative to its top, one a line.
if command -v git >/dev/null && [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$PWD" ]; then
    files() { git ls-files --cached --others --exclude-standard; }
else
    # .gitignore's patterns are of two kinds here: "/path" from the top, and "*.ext" anywhere.
    ignored=(-path ./.git)
    while read -r pattern; do
        pattern=${pattern%/}
        case $pattern in
            '' | '#'* | '!'*) ;;
            /*) ignored+=(-o -path ".$pattern") ;;
            *) ignored+=(-o -name "$pattern") ;;
        esac
    done <.gitignore
    files() { find . \( "${ignored[@]}" \) -prune -o -type f -print | sed 's|^\./||' | sort; }
fi

status=0
mapfile -t sources < <(files | grep -E '\.(cpp|h)$')
if [ ${#sources[@]} -eq 0 ]; then
    echo "check-style: no C++ files found in $PWD" >&2
    exit 1
fi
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
done < <(files)
if [ ${#scripts[@]} -eq 0 ]; then
    echo "check-style: no shell scripts found in $PWD" >&2
    exit 1
fi
if ! shellcheck "${scripts[@]}"; then
    echo "check-style: shellcheck found the problems above" >&2
    status=1
fi

# core/ is the logic that needs no window: it includes no header of Qt Widgets or DTK and nothing
# of the other folders, which all build on it, so that its tests and fuzzers call it alone.
widgets=$(pkg-config --variable=includedir Qt5Widgets 2>/dev/null || true)/QtWidgets
if [ ! -d "$widgets" ]; then
    echo "check-style: Qt's widget headers are not installed (scripts/setup.sh installs them)" >&2
    exit 1
fi
while read -r file; do
    [ -f "$file" ] || continue
    while IFS=: read -r line directive; do
        header=$(sed -E 's/^[^<"]*([<"][^>"]*[>"]).*/\1/' <<<"$directive")
        case $header in
            '"core/'*) continue ;;
            '"'* | '<D'[A-Z]* | '<dtk'* | '<QtWidgets'*) ;;
            *) [ -e "$widgets/${header:1:-1}" ] || continue ;;
        esac
        echo "check-style: $file:$line includes $header: core/ builds on nothing but itself" \
            "and Qt's modules without widgets" >&2
        status=1
    done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include' "$file")
done < <(files | grep -E '^core/.*\.(cpp|h)$')

# The C++ lint of .clang-tidy over the program's sources, with the compile commands of a build
# directory of its own that is configured only, never built; each file's findings come whole.
lint=build-lint
mkdir -p "$lint"
if ! cmake -S . -B "$lint" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DBUILD_TESTING=OFF \
    >"$lint/configure.log" 2>&1; then
    cat "$lint/configure.log" >&2
    echo "check-style: cannot configure $lint for clang-tidy (scripts/setup.sh installs what it needs)" >&2
    exit 1
fi
mapfile -t program < <(files | grep -E '^(app|common|core|list|network|window)/.*\.cpp$')
# shellcheck disable=SC2016 # expanded by the shell that xargs starts
if ! printf '%s\0' "${program[@]}" | xargs -0 -P "$(nproc)" -n 1 sh -c \
    'out=$(clang-tidy -p "$0" --quiet "$1" 2>&1) || { printf "%s\n" "$out" | grep -v -E "warnings? generated"; exit 1; }' \
    "$lint"; then
    echo "check-style: clang-tidy found the problems above" >&2
    status=1
fi

# The tests' Python: names that are undefined, unused or defined twice.
mapfile -t python < <(files | grep -E '\.py$')
if [ ${#python[@]} -gt 0 ] && ! pyflakes3 "${python[@]}"; then
    echo "check-style: pyflakes found the problems above" >&2
    status=1
fi

# Sources, scripts and build files, told by name or, for scripts, by the list above. The AppStream
# metadata carries the licence it declares for itself.
unlicensed=()
while read -r file; do
    [ -f "$file" ] || continue
    licence=GPL-3.0-or-later
    [[ $file == *.metainfo.xml.in ]] && licence=CC0-1.0
    grep -q "SPDX-License-Identifier: $licence" "$file" || unlicensed+=("$file")
done < <(files | grep -E '(\.(cpp|h|py|sh|cmake|qrc|desktop|xml\.in|1|supp)|^CMakeLists\.txt|/CMakeLists\.txt|^\.clang-format|^\.clang-tidy|^\.pre-commit-config\.yaml|^debian/(control|rules|source/options))$'
    printf '%s\n' "${scripts[@]}")
if [ ${#unlicensed[@]} -gt 0 ]; then
    printf 'check-style: no SPDX-License-Identifier line: %s\n' "${unlicensed[@]}" >&2
    status=1
fi

[ "$status" -eq 0 ] && echo "check-style: ${#sources[@]} C++ files formatted, ${#program[@]} linted," \
    "${#scripts[@]} scripts and ${#python[@]} Python files clean, licence lines present"
exit "$status"
