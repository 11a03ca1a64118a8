#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The performance benchmark: Veltrand against a minimal DTK window with the same widget kinds
# (tests/tools/minimalwindow.cpp), on a virtual X server and a private session bus of its own. It
# prints a table of medians:
#   (a) time from process start to the first drawing of the window's content, told by the X server
#       (tests/tools/firstpaint.cpp); each program is started once uncounted first
#   (b) peak memory (VmHWM) after start-up, and after a run over the loopback servers
#   (c) that run's wall time against the sum of its ping processes' own lifetimes
#   (d) the longest event-loop stall during that run
# The run (tests/tools/pingbench.cpp) uses the real ping on 127.0.0.1 .. 127.0.0.N only, one
# fresh process per run. Usage: scripts/benchmark.sh [start-ups=21] [runs=3] [servers=50]
# (needs a configured build/; a run over 50 servers takes about 100 s).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" != --in-session ]; then
    cmake --build build --target veltrand veltrand_firstpaint veltrand_minimalwindow \
        veltrand_pingbench >/dev/null
    exec tests/with-session.sh "$0" --in-session "$@"
fi
shift
starts=${1:-21} runs=${2:-3} servers=${3:-50}
firstpaint=build/tests/veltrand_firstpaint
minimal=build/tests/veltrand_minimalwindow
settle=500
out=$(mktemp -d)

# The value of KEY in key=value lines on standard input.
value() { sed -n "s/.*\<$1=\([^ ]*\).*/\1/p"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
of() { value "$2" <"$out/$1" | median; }
calc() { awk "BEGIN { printf \"$1\", $2 }"; }
verdict() { awk "BEGIN { print ($1) ? \"met\" : \"MISSED\" }"; }

echo "Machine: $(nproc) CPUs, load average $(cut -d' ' -f1-3 /proc/loadavg) at the start"
echo "(a), (b) start-up: $starts starts of each program, alternating ..."
# The minimal window is shown at the size of Veltrand's, so both draw the same area.
size=$("$firstpaint" "$settle" build/veltrand | value size)
"$firstpaint" "$settle" "$minimal" "$size" >/dev/null
for _ in $(seq "$starts"); do
    "$firstpaint" "$settle" build/veltrand >>"$out/veltrand"
    "$firstpaint" "$settle" "$minimal" "$size" >>"$out/minimal"
done

echo "(b) run, (c), (d): $runs runs over $servers loopback servers, each in a fresh process ..."
for _ in $(seq "$runs"); do
    build/tests/veltrand_pingbench "$servers" 1 2>/dev/null | grep '^run=' >>"$out/runs"
done

paintV=$(of veltrand painted_ms) paintM=$(of minimal painted_ms)
startV=$(of veltrand peak_kb) startM=$(of minimal peak_kb) runV=$(of runs peak_kb)
wall=$(of runs wall_ms) ping=$(of runs ping_ms) overhead=$(of runs overhead_ms)
gap=$(of runs gap_ms) pingsGap=$(of runs pings_gap_ms) finish=$(of runs finish_ms)
overheadPct=$(calc %.2f "100 * $overhead / $ping")

echo
printf '%-50s %11s %11s %7s  %s\n' "Median" Veltrand "minimal DTK" ratio "goal"
row() { printf '%-50s %11s %11s %7s  %s\n' "$@"; }
row "(a) start to first drawn window ($starts starts)" "$(calc '%.1f ms' "$paintV")" \
    "$(calc '%.1f ms' "$paintM")" "$(calc %.2f "$paintV / $paintM")" \
    "<= 1.10: $(verdict "$paintV <= 1.1 * $paintM")"
row "(b) peak memory after start-up ($starts starts)" "$(calc '%.1f MiB' "$startV / 1024")" \
    "$(calc '%.1f MiB' "$startM / 1024")" "$(calc %.2f "$startV / $startM")" \
    "<= 1.10: $(verdict "$startV <= 1.1 * $startM")"
row "(b) peak memory after a run over $servers servers ($runs)" \
    "$(calc '%.1f MiB' "$runV / 1024")" "$(calc '%.1f MiB' "$startM / 1024")" \
    "$(calc %.2f "$runV / $startM")" "<= 1.10: $(verdict "$runV <= 1.1 * $startM")"
echo
printf '%-50s %11s %11s %7s  %s\n' "" "wall" "ping sum" "over" "goal"
row "(c) run over $servers servers ($runs runs)" "$(calc '%.2f s' "$wall / 1000")" \
    "$(calc '%.2f s' "$ping / 1000")" "$overheadPct %" \
    "<= 2 %: $(verdict "$overheadPct <= 2")"
row "(d) longest event-loop stall in a run ($runs runs)" "$(calc '%.2f ms' "$gap")" "" "" \
    "< 16 ms: $(verdict "$gap < 16")"
echo "    while the pings run: $pingsGap ms; the run's last step (last result, progress, best row,"
echo "    notification call, no service on this bus): $finish ms"
rm -rf "$out"
