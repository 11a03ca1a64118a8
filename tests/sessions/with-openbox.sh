#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command on the current display under openbox, a real window manager, with a screen margin
# at the bottom such as a panel leaves: the screen's available area is smaller than the screen, and
# windows get a frame with a title bar. Usage: with-openbox.sh BOTTOM-MARGIN COMMAND...
set -euo pipefail
margin=$1
shift
command -v openbox >/dev/null || { echo "with-openbox: openbox is not installed" >&2; exit 77; }

config=$(mktemp -d "${TMPDIR:-/tmp}/openbox.XXXXXX")
openbox_pid=
cleanup() {
    [ -n "$openbox_pid" ] && kill "$openbox_pid" 2>/dev/null && wait "$openbox_pid" 2>/dev/null
    rm -rf "$config"
}
trap cleanup EXIT

mkdir -p "$config/openbox"
sed "s|<bottom>[0-9]*</bottom>|<bottom>$margin</bottom>|" /etc/xdg/openbox/rc.xml \
    >"$config/openbox/rc.xml"
XDG_CONFIG_HOME=$config openbox >"$config/openbox.log" 2>&1 &
openbox_pid=$!
# Qt takes the work area only from a window manager that has announced itself.
for _ in $(seq 100); do
    xprop -root _NET_WORKAREA 2>/dev/null | grep -q '=' && break
    sleep 0.05
done
xprop -root _NET_WORKAREA | grep -q '=' || {
    echo "with-openbox: openbox did not start:" >&2
    cat "$config/openbox.log" >&2
    exit 1
}
"$@"
