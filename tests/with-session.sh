#!/bin/bash
# Runs one test program with a desktop of its own: a private TMPDIR and HOME (the single-instance
# lock lives in TMPDIR), its own virtual X server and a private D-Bus session bus.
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
Xvfb -displayfd "$displayfd" -screen 0 1920x1080x24 -nolisten tcp -noreset >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
# One read with one time limit: a read that times out keeps what it has read so far, and a loop of
# short reads could swallow the number and see only the line end.
display=
read -r -t 10 -u "$displayfd" display || true
if [ -z "$display" ]; then
    echo "with-session: Xvfb did not start:" >&2
    cat "$scratch/xvfb.log" >&2
    exit 1
fi

env -u DBUS_SESSION_BUS_ADDRESS \
    DISPLAY=":$display" QT_QPA_PLATFORM=xcb TMPDIR="$scratch/tmp" HOME="$scratch/home" \
    XDG_RUNTIME_DIR="$scratch/runtime" LANG=C.UTF-8 \
    dbus-run-session -- "$@"
