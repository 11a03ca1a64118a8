#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Long server lists (tests/tools/listbench.cpp), part of scripts/benchmark.sh: lists of 100,
# 10 000 and 60 000 loopback addresses served from a list server on 127.0.0.1, each start of the
# window in a session (tests/sessions/with-session.sh) and a network namespace (tests/sessions/in-netns.sh) of its
# own, as the tests serve theirs, with a ping first on PATH that answers at once. Each size with
# and without an accessibility bus (tests/screenreader/with-accessibility-bus.sh, as under a screen reader);
# then one whole run over 10 000 servers for what each server costs. Prints the medians beside
# the goals.
# Usage: scripts/bench-lists.sh [rounds=3]    (needs a configured build/)
set -euo pipefail
cd "$(dirname "$0")/.."

# Inside the session and its accessibility bus, "--reader FILE COMMAND...": COMMAND with a
# stand-in screen reader listening (tests/tools/eventlistener.py), which then appends the number
# of events it received, in all and of each type, to FILE.
if [ "${1:-}" = --reader ]; then
    events=$2
    shift 2
    /usr/bin/python3 tests/tools/eventlistener.py "$events.now" &
    listener=$!
    for _ in $(seq 100); do
        grep -q ready "$events.now" 2>/dev/null && break
        if ! kill -0 "$listener" 2>/dev/null; then
            echo "bench-lists: the reader did not start" >&2
            exit 1
        fi
        sleep 0.1
    done
    # Qt learns from the bus which events someone listens to.
    sleep 0.5
    status=0
    "$@" || status=$?
    kill "$listener"
    wait "$listener" || true
    grep '^events=' "$events.now" >>"$events" || true
    rm -f "$events.now"
    exit "$status"
fi

rounds=${1:-3}
cmake --build build --target veltrand_listbench >/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
mkdir "$out/fake"
cp tests/fakes/ping-at-once "$out/fake/ping"

value() { sed -n "s/.*\<$1=\([^ ]*\).*/\1/p"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
of() { value "$2" <"$out/$1" | median; }
calc() { awk "BEGIN { printf \"$1\", $2 }"; }
verdict() { awk "BEGIN { print ($1) ? \"met\" : \"MISSED\" }"; }

# One start of the list benchmark: bench READER(0|1) SERVERS [full]
bench() {
    local reader=$1
    shift
    local session=(tests/sessions/in-netns.sh tests/sessions/with-session.sh)
    [ "$reader" = 1 ] && session+=(tests/screenreader/with-accessibility-bus.sh "$0" --reader "$out/events-$1")
    "${session[@]}" env PATH="$out/fake:$PATH" build/tests/veltrand_listbench "$@" 2>/dev/null \
        | grep -E '^(list|run) '
}

echo "(e): $rounds rounds of lists of 100, 10 000 and 60 000 servers, with and without an" \
    "accessibility bus ..."
for round in $(seq "$rounds"); do
    for size in 100 10000 60000; do
        # Turn the order, so that the load of the machine touches both alike.
        for reader in $((round % 2)) $(((round + 1) % 2)); do
            bench "$reader" "$size" >>"$out/list-$size-$reader"
        done
    done
done
echo "(f): one run over 10 000 servers ..."
bench 0 10000 full | grep '^run ' >"$out/run"
echo "Load average $(cut -d' ' -f1-3 /proc/loadavg) at the end"

echo
echo "(e) Server lists, medians of $rounds (goals at 60 000 servers, with and without a reader):"
printf '  %-8s %-7s %-26s %-26s %s\n' servers reader "taken and shown" "longest stall then" \
    "longest stall at the start of a run (20 servers)"
for size in 100 10000 60000; do
    for reader in 0 1; do
        file=list-$size-$reader
        if [ ! -s "$out/$file" ]; then
            printf '  %-8s %-7s %s\n' "$size" "$reader" "no figures (no accessibility bus?)"
            continue
        fi
        take=$(of "$file" take_ms) stall=$(of "$file" take_stall_ms)
        startStall=$(of "$file" start_stall_ms)
        if [ "$size" = 60000 ]; then
            take="$take ms (<= 100: $(verdict "$take <= 100"))"
            stall="$stall ms (<= 16: $(verdict "$stall <= 16"))"
            startStall="$startStall ms (<= 16: $(verdict "$startStall <= 16"))"
        else
            take="$take ms" stall="$stall ms" startStall="$startStall ms"
        fi
        shown=no
        [ "$reader" = 1 ] && shown=yes
        printf '  %-8s %-7s %-26s %-26s %s\n' "$size" "$shown" "$take" "$stall" "$startStall"
    done
    if [ -s "$out/events-$size" ]; then
        file=events-$size
        created=$(of "$file" object:children-changed:add)
        renamed=$(of "$file" object:property-change:accessible-name)
        # Left out: what reaches it of the program's end, as far as it gets before it stops.
        echo "           the reader received ${created:-0} rows added (goal for a replaced list:" \
            "1 change), ${renamed:-0} names changed"
    fi
done

echo
echo "(f) One run over 10 000 servers with the ping that answers at once; medians of 20 servers"
echo "    from the 10th, the 1000th and the last ones:"
cost10=$(of run cost10_ms) cost1000=$(of run cost1000_ms)
costRatio=$(calc %.2f "$cost1000 / $cost10")
echo "    a server's time, the previous ping's end to its own (its ping included): $cost10 ms," \
    "$cost1000 ms, $(of run costlast_ms) ms;"
echo "      the 1000th against the 10th $costRatio (goal <= 1.20: $(verdict "$costRatio <= 1.2"))"
echo "    of it, starting the ping (fork and exec): $(of run fork10_ms) ms," \
    "$(of run fork1000_ms) ms, $(of run forklast_ms) ms"
# -1: no repaint at all, the finished server's row being out of view.
repaint() { awk -v v="$1" 'BEGIN { print (v < 0) ? "none" : v " ms" }'; }
echo "    the list's repaint: $(repaint "$(of run paint10_ms)"), $(repaint "$(of run paint1000_ms)")," \
    "$(repaint "$(of run paintlast_ms)")"
heap=$(of run heap_b) process=$(of run process_heap_b)
echo "    heap each finished server adds from the 1000th on: $heap bytes, of which a finished" \
    "QProcess keeps $process;"
echo "      $((heap - process)) bytes beyond the process objects (goal < 1024:" \
    "$(verdict "$heap - $process < 1024")); resident memory $(of run rss_kb) KiB a server"
finish=$(of run finish_ms)
echo "    the run's last step $finish ms (goal < 16 ms: $(verdict "$finish < 16")); the whole run" \
    "$(of run run_s) s"
