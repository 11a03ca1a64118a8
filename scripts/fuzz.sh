#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds the libFuzzer targets of tests/fuzz with clang in build-fuzz/ and
# runs each for VELTRAND_FUZZ_SECONDS seconds (default 60), starting from a scratch copy of its
# committed seed corpus so that the corpus in the repository stays as it is. An input that crashes
# a target or breaks its property is kept in build-fuzz/artifacts/ and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${VELTRAND_FUZZ_SECONDS:-60}
scripts/setup.sh --fuzz
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DVELTRAND_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target veltrand_fuzzers

scratch=$(mktemp -d "${TMPDIR:-/tmp}/veltrand-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export LANG=C.UTF-8
export ASAN_SYMBOLIZER_PATH=/usr/bin/llvm-symbolizer-14

# The last value of one of libFuzzer's final statistics in a log.
final() { sed -n "s/^stat::$2: *//p" "$1" | tail -n 1; }

passed=0 failed=0 report=()
mkdir -p build-fuzz/logs
while read -r name binary corpus; do
    mkdir -p "$scratch/$name" "build-fuzz/artifacts/$name"
    cp -r "$corpus/." "$scratch/$name/"
    log=build-fuzz/logs/$name.log
    echo "== $name: $seconds s from the $(find "$corpus" -type f | wc -l) seeds of ${corpus#"$PWD"/}"
    # -timeout: an input that takes this long is a hang, not a slow case.
    if "$binary" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="build-fuzz/artifacts/$name/" "$scratch/$name" >"$log" 2>&1 </dev/null; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        tail -n 40 "$log"
    fi
    coverage=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1 |
        sed -E 's/.*(cov: [0-9]+ ft: [0-9]+ corp: [^ ]+).*/\1/' || true)
    report+=("$name: $(final "$log" number_of_executed_units) runs, \
$(final "$log" average_exec_per_sec) exec/s, ${coverage:-no final coverage}, \
peak $(final "$log" peak_rss_mb) MB")
done <build-fuzz/fuzz-targets.txt

printf '%s\n' "${report[@]}"
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
