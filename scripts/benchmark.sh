#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The performance benchmark. Veltrand's start is measured against two references: the minimal DTK
# window with the same widget kinds (tests/tools/minimalwindow.cpp) as it is, and the same window
# with Qt's OpenGL probe skipped (QT_XCB_GL_INTEGRATION=none), the floor of any DTK window here.
# Everything runs on a virtual 1920x1080 X server and a private session bus of its own
# (tests/sessions/with-session.sh). It prints, with the goal of each:
#   (a) time from process start to the first drawing of the window's content, told by the X
#       server (tests/tools/firstpaint.cpp), and whether that drawing is, pixel for pixel, the
#       picture of it in tests/data/; and the time to the window's first mapping
#   (b) peak memory (VmHWM) half a second after that drawing, and as the window maps
#   (c) a run over N loopback servers with the real ping: its wall time against the same pings
#       run one after the other by a shell loop, and against the sum of its ping processes' own
#       lifetimes; its longest event-loop stall; the peak memory after it
#   (d) the longest event-loop stall of a run over 10 servers with a fake ping that answers at
#       once, so that the window's own work is all there is
#   (e) server lists of 100, 10 000 and 60 000 loopback addresses from a list server on 127.0.0.1
#       in a network namespace of its own (tests/sessions/in-netns.sh), with the fake ping, with and
#       without an accessibility bus (tests/screenreader/with-accessibility-bus.sh, as under a screen reader):
#       the time to take and show a list, the longest event-loop stalls then and at the start of a
#       run (tests/tools/listbench.cpp)
#   (f) what each server costs in one run over 10 000 of them: the 10th against the 1000th, the
#       memory each finished server adds, the run's last step
# Start-ups go in rounds: each round starts the three programs once, in an order that turns
# from round to round, and a ratio is the median of the rounds' own ratios, so that a change
# of the machine's load during the benchmark touches both sides of each ratio alike. Each
# program is started once uncounted first ("cold" means a fresh process, not an empty cache).
# The runs of (c) alternate with their shell loops in the same way. The machine's load is
# printed at the start and the end: on a busy machine, times spread by 10-20 % and only the
# ratios mean something; memory hardly moves.
#
# Usage: scripts/benchmark.sh [rounds=41] [runs=3] [servers=20] [lists=3]
#   rounds    start-up rounds; 41 take about 2 minutes
#   runs      runs of (c), each in a fresh process, each beside a shell loop; 0 skips (c)
#   servers   loopback servers of (c); a run takes about 2 s a server
#   lists     rounds of (e), each list size with and without the accessibility bus; 0 skips (e)
#             and (f). The run of (f) takes about a minute
# Needs a configured build/ (cmake -S . -B build); builds the programs it runs.
set -euo pipefail
cd "$(dirname "$0")/.."
case ${1:-} in
    --in-session) shift ;;
    *)
        cmake --build build --target veltrand veltrand_firstpaint veltrand_minimalwindow \
            veltrand_pingbench veltrand_listbench >/dev/null
        # The picture of the first paint is of a 1920x1080 screen.
        env -u VELTRAND_TEST_SCREEN tests/sessions/with-session.sh "$0" --in-session "$@"
        if [ "${4:-3}" -gt 0 ]; then
            # Each list size in a session and a network namespace of its own, as the tests serve
            # their lists.
            scripts/bench-lists.sh "${4:-3}"
        fi
        exit 0
        ;;
esac
rounds=${1:-41} runs=${2:-3} servers=${3:-20}
firstpaint=build/tests/veltrand_firstpaint
minimal=build/tests/veltrand_minimalwindow
reference=tests/data/first-paint-1920x1080.png
settle=500
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# The value of KEY in key=value lines on standard input.
value() { sed -n "s/.*\<$1=\([^ ]*\).*/\1/p"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# The first and third quartile, "Q1-Q3".
quartiles() { sort -g | awk '{ v[NR] = $1 } END { printf "%.2f-%.2f", v[int((NR + 3) / 4)], v[int((3 * NR + 3) / 4)] }'; }
of() { value "$2" <"$out/$1" | median; }
# The per-round ratios KEY of program $1 to program $2, one a line.
ratios() { paste -d' ' <(value "$3" <"$out/$1") <(value "$3" <"$out/$2") | awk '{ print $1 / $2 }'; }
calc() { awk "BEGIN { printf \"$1\", $2 }"; }
verdict() { awk "BEGIN { print ($1) ? \"met\" : \"MISSED\" }"; }
load() { cut -d' ' -f1-3 /proc/loadavg; }

echo "Machine: $(nproc) CPUs, load average $(load) at the start"

# One start of program NAME, appended to its file.
start() {
    case $1 in
        veltrand) "$firstpaint" "$settle" build/veltrand ;;
        minimal) "$firstpaint" "$settle" "$minimal" "$size" ;;
        minimal-nogl) QT_XCB_GL_INTEGRATION=none "$firstpaint" "$settle" "$minimal" "$size" ;;
    esac >>"$out/$1"
}

echo "(a), (b): $rounds rounds of three starts each ..."
# The minimal window is shown at the size of Veltrand's, so that all of them draw the same area.
size=$("$firstpaint" "$settle" build/veltrand | value size)
programs=(veltrand minimal minimal-nogl)
for name in "${programs[@]}"; do
    start "$name"
    rm "$out/$name"
done
for round in $(seq "$rounds"); do
    for turn in 0 1 2; do
        start "${programs[$(((round + turn) % 3))]}"
    done
done

# Whether the first paint is still the one in the picture; only with the fonts it was drawn in.
latin=$(fc-match -f '%{family}' sans-serif)
chinese=$(fc-match -f '%{family}' 'sans-serif:lang=zh-cn')
if [[ $latin == "DejaVu Sans"* && $chinese == *"WenQuanYi Micro Hei"* ]]; then
    pixels=$("$firstpaint" --first-image "$out/first-paint.png" --reference "$reference" \
        "$settle" build/veltrand | value first_differs)
    case $pixels in
        0) pixels="identical to $reference" ;;
        -1) pixels="NOT the picture in $reference: another size" ;;
        *) pixels="NOT the picture in $reference: $pixels pixels differ" ;;
    esac
    [ "$pixels" = "identical to $reference" ] || {
        cp "$out/first-paint.png" build/first-paint-benchmark.png
        pixels="$pixels; this one is build/first-paint-benchmark.png"
    }
else
    pixels="not compared: $reference was drawn with DejaVu Sans and WenQuanYi Micro Hei"
fi

# The same pings as a run over the loopback servers, one after the other from a shell loop.
shellLoop() {
    local begin end i
    begin=$(date +%s%N)
    for i in $(seq "$servers"); do
        ping -W 1 -c 3 -- "127.0.0.$i" >/dev/null 2>&1 || true
    done
    end=$(date +%s%N)
    echo "wall_ms=$(calc %.1f "($end - $begin) / 1e6")"
}

if [ "$runs" -gt 0 ]; then
    echo "(c): $runs runs over $servers loopback servers, each in a fresh process, each beside" \
        "the same pings from a shell loop ..."
    for run in $(seq "$runs"); do
        if [ $((run % 2)) = 1 ]; then
            build/tests/veltrand_pingbench "$servers" 1 2>/dev/null | grep '^run=' >>"$out/runs"
            shellLoop >>"$out/loops"
        else
            shellLoop >>"$out/loops"
            build/tests/veltrand_pingbench "$servers" 1 2>/dev/null | grep '^run=' >>"$out/runs"
        fi
    done
fi

echo "(d): 7 runs over 10 servers with a ping that answers at once ..."
mkdir "$out/fake"
cp tests/fakes/ping-at-once "$out/fake/ping"
PATH="$out/fake:$PATH" build/tests/veltrand_pingbench 10 7 2>/dev/null | grep '^run=' >"$out/fakeruns"
echo "Load average $(load) at the end"

paintV=$(of veltrand painted_ms) paintM=$(of minimal painted_ms) paint0=$(of minimal-nogl painted_ms)
peakV=$(of veltrand peak_kb) peakM=$(of minimal peak_kb) peak0=$(of minimal-nogl peak_kb)
mapV=$(of veltrand mapped_ms) mapM=$(of minimal mapped_ms) map0=$(of minimal-nogl mapped_ms)
mapPeakV=$(of veltrand mapped_peak_kb) mapPeakM=$(of minimal mapped_peak_kb)
mapPeak0=$(of minimal-nogl mapped_peak_kb)

# One ratio with its middle half and its goal: ratio PROGRAM REFERENCE KEY LIMIT (- for none)
ratio() {
    local r
    r=$(ratios "$1" "$2" "$3" | median)
    printf '%.3f [%s]' "$r" "$(ratios "$1" "$2" "$3" | quartiles)"
    [ "$4" = - ] || printf ' <= %s: %s' "$4" "$(verdict "$r <= $4")"
}

echo
echo "Start-up, medians of $rounds rounds:"
values() { printf '  %-26s %11s %11s %13s\n' "$@"; }
values "" Veltrand minimal "no GL probe"
values "(a) first drawn content" "$(calc '%.1f ms' "$paintV")" "$(calc '%.1f ms' "$paintM")" \
    "$(calc '%.1f ms' "$paint0")"
values "(b) peak memory" "$(calc '%.1f MiB' "$peakV / 1024")" "$(calc '%.1f MiB' "$peakM / 1024")" \
    "$(calc '%.1f MiB' "$peak0 / 1024")"
values "(a) first map" "$(calc '%.1f ms' "$mapV")" "$(calc '%.1f ms' "$mapM")" \
    "$(calc '%.1f ms' "$map0")"
values "(b) memory at the map" "$(calc '%.1f MiB' "$mapPeakV / 1024")" \
    "$(calc '%.1f MiB' "$mapPeakM / 1024")" "$(calc '%.1f MiB' "$mapPeak0 / 1024")"
echo "Veltrand's ratios, each the median of the rounds' own (their middle half in brackets):"
row() { printf '  %-26s %-36s %s\n' "$@"; }
row "" "to the minimal window" "to it without the GL probe"
row "(a) first drawn content" "$(ratio veltrand minimal painted_ms 0.80)" \
    "$(ratio veltrand minimal-nogl painted_ms 1.15)"
row "(b) peak memory" "$(ratio veltrand minimal peak_kb 0.55)" \
    "$(ratio veltrand minimal-nogl peak_kb 1.08)"
row "(a) first map" "$(ratio veltrand minimal mapped_ms -)" \
    "$(ratio veltrand minimal-nogl mapped_ms 1.10)"
row "(b) memory at the map" "$(ratio veltrand minimal mapped_peak_kb -)" \
    "$(ratio veltrand minimal-nogl mapped_peak_kb 1.05)"
echo "Veltrand's first paint: $pixels"

if [ "$runs" -gt 0 ]; then
    wall=$(of runs wall_ms) ping=$(of runs ping_ms) overhead=$(of runs overhead_ms)
    overheadPct=$(calc %.2f "100 * $overhead / $ping")
    echo
    overLoop=$(ratios runs loops wall_ms | awk '{ print 100 * ($1 - 1) }' | median)
    echo "(c) Runs over $servers loopback servers with the real ping, medians of $runs:"
    echo "    wall time $(calc '%.2f s' "$wall / 1000"), the same pings from a shell loop" \
        "$(calc '%.2f s' "$(of loops wall_ms) / 1000"): $(calc %.2f "$overLoop") % over" \
        "(goal <= 0.5 %: $(verdict "$overLoop <= 0.5"))"
    echo "    sum of the pings' lifetimes $(calc '%.2f s' "$ping / 1000"): $overheadPct % over" \
        "(goal <= 2 %: $(verdict "$overheadPct <= 2"))"
    echo "    longest event-loop stall $(of runs gap_ms) ms (goal < 16 ms:" \
        "$(verdict "$(of runs gap_ms) < 16")); peak memory after the run" \
        "$(calc '%.1f MiB' "$(of runs peak_kb) / 1024")"
fi
fakeGap=$(of fakeruns gap_ms)
echo
echo "(d) Runs over 10 servers with a ping that answers at once, medians of 7:"
echo "    longest event-loop stall $fakeGap ms (goal < 8 ms on a quiet machine:" \
    "$(verdict "$fakeGap < 8"));"
echo "    the run's last step (last result, best row, one repaint of the list, the notification"
echo "    call to a bus without a notification service) $(of fakeruns finish_ms) ms"
