#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts PROGRAM, as a user starts it, in the session tests/sessions/with-compositor.sh made for
# Sway, and passes when Sway floats its window (a window of fixed size that is tiled is clipped or
# stretched) inside the area that the bar leaves, matches it with the launcher entry, and the
# program still runs a second later. A fake ping on PATH: the program sends nothing anywhere.
#   sway-places-window.sh PROGRAM
set -euo pipefail
program=$1
fakes=$(mktemp -d)
cp "$(dirname "$0")/../fakes/ping" "$fakes/ping"
echo '* 8.1/9.0/10.4/0.9' >"$fakes/ping.answers"
log=$fakes/log
PATH=$fakes:$PATH "$program" >"$log" 2>&1 &
pid=$!
cleanup() {
    { kill "$pid" && wait "$pid"; } 2>/dev/null || true
    rm -rf "$fakes"
}
trap cleanup EXIT
fail() {
    echo "sway-places-window: $*; the program's output:" >&2
    cat "$log" >&2
    exit 1
}

# The window as Sway has it: its kind, where it is with the title bar Sway draws above it, and
# what a dock matches with the launcher entry (the app id on Wayland, the class on XWayland).
window() {
    swaymsg -t get_tree | python3 -c '
import json, sys
def find(node):
    if node.get("name") == "Ostrovel" and node.get("visible"):
        return node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        found = find(child)
        if found:
            return found
node = find(json.load(sys.stdin))
if node:
    r, d = node["rect"], node["deco_rect"]
    match = node.get("app_id") or node.get("window_properties", {}).get("class")
    print(node["type"], r["x"], r["y"] - d["height"], r["width"], r["height"] + d["height"],
          node.get("shell"), match)'
}

node=
for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || fail "the program ended"
    node=$(window)
    [ -n "$node" ] && break
    sleep 0.1
done
[ -n "$node" ] || fail "no window Ostrovel after 10 s"
# The program fits the window to the screen once more when it is first exposed: where it ends is
# what counts.
sleep 1
kill -0 "$pid" 2>/dev/null || fail "the program ended after showing its window"
node=$(window)
[ -n "$node" ] || fail "the window Ostrovel has gone"
read -r type x y width height shell match <<<"$node"
IFS=, read -r ax ay aw ah <<<"$VELTRAND_TEST_WORKAREA"
[ "$type" = floating_con ] || fail "the window is tiled ($type, $width x $height)"
((x >= ax && y >= ay && x + width <= ax + aw && y + height <= ay + ah)) ||
    fail "the window at $x,$y $width x $height is not inside the area $ax,$ay $aw x $ah"
entry=$(dirname "$0")/../../resource/desktop/net.veltrand.Veltrand.desktop
if [ "$shell" = xwayland ]; then
    expected=$(sed -n 's/^StartupWMClass=//p' "$entry")
else
    expected=$(basename "$entry" .desktop)
fi
[ "$match" = "$expected" ] || fail "Sway matches the window as $match, the launcher entry as $expected"
echo "floating at $x,$y $width x $height in $ax,$ay $aw x $ah, matched to the entry as $match"
