#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts PROGRAM on the current X display and passes when the process maps its window titled
# "Ostrovel" and is still running a second later. Prints that window's WM_CLASS, then ends PROGRAM.
set -euo pipefail
program=$1

log=$(mktemp)
"$program" >"$log" 2>&1 &
pid=$!
cleanup() {
    { kill "$pid" && wait "$pid"; } 2>/dev/null || true
    rm -f "$log"
}
trap cleanup EXIT
fail() {
    echo "shows-window: $*; its output:" >&2
    cat "$log" >&2
    exit 1
}

window=
for _ in $(seq 200); do
    kill -0 "$pid" 2>/dev/null || fail "$program ended"
    info=$(xwininfo -name Ostrovel 2>/dev/null || true)
    if grep -q 'Map State: IsViewable' <<<"$info"; then
        window=$(awk '/Window id:/ { print $4 }' <<<"$info")
        break
    fi
    sleep 0.1
done
[ -n "$window" ] || fail "no window Ostrovel after 20 s"

owner=$(xprop -id "$window" _NET_WM_PID | awk '{ print $3 }')
[ "$owner" = "$pid" ] || fail "the window belongs to process $owner, not $pid"
sleep 1
kill -0 "$pid" 2>/dev/null || fail "$program ended after showing its window"
xprop -id "$window" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = //p'
