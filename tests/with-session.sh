#!/bin/bash
# Runs one test program with a desktop of its own: a private TMPDIR and HOME (the single-instance
# lock lives in TMPDIR), its own virtual X server and a private D-Bus session bus.
# VELTRAND_TEST_SCREEN gives the screen another size than 1920x1080 (e.g. 1366x768).
set -euo pipefail

scratch=$(mktemp -d "${TMPDIR:-/tmp}/veltrand-test.XXXXXX")
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT

mkdir -p "$scratch/tmp" "$scratch/home" "$scratch/runtime"
chmod 700 "$scratch/runtime"

exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 "${VELTRAND_TEST_SCREEN:-1920x1080}x24" -nolisten tcp -noreset >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
# One read for the whole wait: a read that times out mid-line keeps the digits it got, and the next
# one would then return only the rest of the line.
display=
read -r -t 10 -u "$displayfd" display || true
if [[ ! $display =~ ^[0-9]+$ ]]; then
    echo "with-session: Xvfb did not start:" >&2
    cat "$scratch/xvfb.log" >&2
    exit 1
fi

env -u DBUS_SESSION_BUS_ADDRESS \
    DISPLAY=":$display" QT_QPA_PLATFORM=xcb TMPDIR="$scratch/tmp" HOME="$scratch/home" \
    XDG_RUNTIME_DIR="$scratch/runtime" LANG=C.UTF-8 \
    dbus-run-session -- "$@"
