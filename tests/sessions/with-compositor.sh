#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command in the session of a real Wayland compositor, nested in the current (virtual) X
# display at its full size, with a panel along the top: Weston's own, Sway's bar, or under Mutter
# a 32-pixel dock standing in for GNOME's top bar.
#   with-compositor.sh weston|mutter|sway wayland|x11 COMMAND...
# wayland: the command sees only the compositor's Wayland display, as in a session without
#          XWayland; x11: the compositor's XWayland server as DISPLAY too, as GNOME and KDE have it.
# The command also gets VELTRAND_TEST_HOST_DISPLAY (where the compositor shows its output, to read
# the screen and move the pointer), VELTRAND_TEST_WORKAREA ("x,y,width,height" that the panel
# leaves), VELTRAND_TEST_COMPOSITOR and, under Sway, SWAYSOCK. VELTRAND_TEST_TOOLS names the
# folder of veltrand_dockpanel. QT_QPA_PLATFORM is unset: the
# session decides. Exit 77 with the reason where the compositor cannot run here.
set -euo pipefail
# shellcheck source=/dev/null # tests/sessions/leftovers.sh, checked on its own
. "$(dirname "$(realpath -e -- "${BASH_SOURCE[0]}")")/leftovers.sh"
kind=$1
session=$2
shift 2
skip() {
    echo "with-compositor: $*" >&2
    exit 77
}
command -v "$kind" >/dev/null || skip "$kind is not installed"
[ "$session" = wayland ] || command -v Xwayland >/dev/null || skip "Xwayland is not installed"
compgen -G "/usr/lib/*/qt5/plugins/platforms/libqwayland-generic.so" >/dev/null ||
    skip "Qt's Wayland platform (qtwayland5) is not installed"

host=$DISPLAY
size=$(xwininfo -root | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
width=${size%x*}
height=${size#*x}

dir=$(mktemp -d "${TMPDIR:-/tmp}/compositor.XXXXXX")
runtime=$dir/runtime
mkdir -m 700 "$runtime"
# Sway refuses to run as root. In a user namespace it is another user to itself, and its XWayland
# server takes root's programs outside for its own user, so that the test may connect.
as_user=()
if [ "$kind" = sway ] && [ "$(id -u)" -eq 0 ]; then
    as_user=(unshare --user --map-user=65534 --map-group=65534)
    "${as_user[@]}" true 2>/dev/null || skip "Sway cannot run as root, and no user namespace can be made"
fi
compositor_pid=
panel_pid=
cleanup() {
    # Each runs in a process group of its own, with the clients it started (panel, XWayland).
    [ -n "$panel_pid" ] && kill "$panel_pid" 2>/dev/null
    [ -n "$compositor_pid" ] && kill -- "-$compositor_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT
log=$dir/compositor.log
fail_start() {
    echo "with-compositor: $kind did not start:" >&2
    tail -20 "$log" >&2
    exit 77
}

socket=veltrand-wayland
workarea=
case $kind in
    weston)
        cat >"$dir/weston.ini" <<INI
[core]
idle-time=0
[shell]
panel-position=top
clock-format=none
background-color=0xff3c7a5a
locking=false
[launcher]
icon=/dev/null
path=/bin/true
INI
        xwayland_option=()
        [ "$session" = x11 ] && xwayland_option=(--xwayland)
        XDG_RUNTIME_DIR=$runtime setsid weston --config="$dir/weston.ini" \
            --backend=x11-backend.so --width="$width" --height="$height" --socket="$socket" \
            "${xwayland_option[@]}" >"$log" 2>&1 &
        compositor_pid=$!
        workarea=0,32,$width,$((height - 32))
        ;;
    mutter)
        XDG_RUNTIME_DIR=$runtime MUTTER_DEBUG_DUMMY_MODE_SPECS=$size setsid mutter --nested \
            --wayland --wayland-display="$socket" >"$log" 2>&1 &
        compositor_pid=$!
        workarea=0,32,$width,$((height - 32))
        ;;
    sway)
        cat >"$dir/sway.conf" <<CONF
output * bg #3c7a5a solid_color
output X11-1 mode ${width}x$height
default_border normal 2
bar {
    position top
}
exec sh -c 'echo "\$DISPLAY" >$runtime/display'
CONF
        # Sway names its socket itself, in a runtime folder of its own: the first free wayland-N.
        socket=wayland-1
        env -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$runtime" HOME="$dir" WLR_BACKENDS=x11 \
            WLR_X11_OUTPUTS=1 WLR_RENDERER=pixman setsid "${as_user[@]}" sway -c "$dir/sway.conf" >"$log" 2>&1 &
        compositor_pid=$!
        ;;
    *)
        echo "with-compositor: no compositor $kind" >&2
        exit 2
        ;;
esac
# The compositor keeps an X display for XWayland; killed with this script's whole tree (CTest's
# time limit), it leaves that display's lock and socket.
after_exit remove_x_locks "$compositor_pid"

for _ in $(seq 200); do
    kill -0 "$compositor_pid" 2>/dev/null || fail_start
    [ -S "$runtime/$socket" ] && break
    sleep 0.05
done
[ -S "$runtime/$socket" ] || fail_start

display=
if [ "$kind" = sway ]; then
    ipc=
    for _ in $(seq 200); do
        ipc=$(compgen -G "$runtime/sway-ipc.*.sock" || true)
        [ -n "$ipc" ] && [ -s "$runtime/display" ] && break
        sleep 0.05
    done
    [ -n "$ipc" ] || fail_start
    export SWAYSOCK=$ipc
    # The bar takes its strip once it has drawn itself.
    for _ in $(seq 200); do
        workarea=$(swaymsg -t get_workspaces | python3 -c '
import json, sys
rect = json.load(sys.stdin)[0]["rect"]
print("%d,%d,%d,%d" % (rect["x"], rect["y"], rect["width"], rect["height"]))')
        [ "${workarea#*,}" != "0,$width,$height" ] && break
        sleep 0.05
    done
    display=$(cat "$runtime/display")
fi

case $kind in
    weston)
        [ "$session" = x11 ] &&
            display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$log")
        ;;
    mutter)
        # Mutter starts XWayland at once; GNOME's top bar is a dock there that reserves the strip.
        for _ in $(seq 100); do
            xwayland=$(pgrep -a -P "$compositor_pid" Xwayland || true)
            # Nothing yet while XWayland starts: grep finds no display, and pipefail must not
            # end the script for it.
            display=$(grep -o ' :[0-9]*' <<<"$xwayland" | head -1 | tr -d ' ' || true)
            [ -n "$display" ] && break
            sleep 0.05
        done
        [ -n "$display" ] || fail_start
        auth=$(sed -n 's/.* -auth \([^ ]*\).*/\1/p' <<<"$xwayland")
        [ -n "$auth" ] && export XAUTHORITY=$auth
        DISPLAY=$display "$VELTRAND_TEST_TOOLS/veltrand_dockpanel" 32 >"$dir/panel.log" 2>&1 &
        panel_pid=$!
        for _ in $(seq 100); do
            grep -q ready "$dir/panel.log" && break
            sleep 0.05
        done
        grep -q ready "$dir/panel.log" || fail_start
        ;;
esac
[ "$session" = wayland ] || [ -n "$display" ] || fail_start

export VELTRAND_TEST_HOST_DISPLAY=$host VELTRAND_TEST_WORKAREA=$workarea \
    VELTRAND_TEST_COMPOSITOR=$kind WAYLAND_DISPLAY=$runtime/$socket
unset QT_QPA_PLATFORM
if [ "$session" = x11 ]; then
    DISPLAY=$display "$@"
else
    env -u DISPLAY "$@"
fi
