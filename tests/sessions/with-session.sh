#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs one test program with a desktop of its own: a private TMPDIR and HOME (the single-instance
# lock lives in TMPDIR), its own virtual X server and a private D-Bus session bus.
#
# The bus runs on a configuration of our own without service directories: nothing installed on
# the machine (a desktop's notification daemon, say) is ever started on demand, so a test sees only
# the services it starts itself. A test that wants a second, empty bus finds the same configuration
# in VELTRAND_TEST_BUS_CONFIG.
#
# The system bus address names a socket that nothing listens on: the program's calls to
# NetworkManager's D-Bus interface fail at once, as where NetworkManager cannot be reached, and
# never meet the machine's own NetworkManager. A test that runs a system bus of its own sets
# DBUS_SYSTEM_BUS_ADDRESS itself, after this.
#
# VELTRAND_TEST_SCREEN gives the screen another size than 1920x1080 (e.g. 1366x768).
set -euo pipefail
# shellcheck source=/dev/null # tests/sessions/leftovers.sh, checked on its own
. "$(dirname "$(realpath -e -- "${BASH_SOURCE[0]}")")/leftovers.sh"
mark_test_run

# A Debian build chroot, say, has none of them.
for tool in Xvfb:xvfb xprop:x11-utils dbus-run-session:dbus-daemon; do
    if ! command -v "${tool%%:*}" >/dev/null; then
        echo "SKIP: needs ${tool%%:*} (package ${tool#*:}) for a virtual X server and session bus"
        exit 77
    fi
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/veltrand-test.XXXXXX")
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT
# What a kill leaves of the session: the X server if it outlived this script (recorded in
# $scratch/xvfb as "PID START"), else the lock and socket it had no time to remove; and the
# folder, with what the test and the wrappers inside kept in it.
remove_leftovers() {
    local pid start
    if read -r pid start 2>/dev/null <"$scratch/xvfb"; then
        if runs_as "$pid" "$start"; then
            kill "$pid"
        else
            remove_x_locks "$pid"
        fi
    fi
    rm -rf "$scratch"
}
after_exit remove_leftovers

mkdir -p "$scratch/tmp" "$scratch/home" "$scratch/runtime" "$scratch/bus"
chmod 700 "$scratch/runtime" "$scratch/bus"

bus_config=$scratch/bus.conf
cat >"$bus_config" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$scratch/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF

# A display number of our own, claimed through X's lock file (/tmp/.XN-lock). Xvfb's -displayfd
# would pick the lowest number whose socket it can bind, which, for a test in a network namespace
# of its own, is one that a server outside already has: the two then share a socket path and a
# compiled keymap file, and one of them fails to start.
display=
for _ in $(seq 40); do
    candidate=$((RANDOM % 900 + 100))
    Xvfb ":$candidate" -screen 0 "${VELTRAND_TEST_SCREEN:-1920x1080}x24" -nolisten tcp -noreset \
        >"$scratch/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 200); do
        kill -0 "$xvfb_pid" 2>/dev/null || break # the number is taken: another one
        if [ "$(tr -d ' ' 2>/dev/null <"/tmp/.X$candidate-lock")" = "$xvfb_pid" ] \
            && DISPLAY=":$candidate" xprop -root >/dev/null 2>&1; then
            display=$candidate
            read_proc_stat "$xvfb_pid"
            echo "$xvfb_pid $STAT_START" >"$scratch/xvfb"
            break 2
        fi
        sleep 0.05
    done
    kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=
done
if [ -z "$display" ]; then
    echo "with-session: Xvfb did not start:" >&2
    cat "$scratch/xvfb.log" >&2
    exit 1
fi

env -u DBUS_SESSION_BUS_ADDRESS \
    DISPLAY=":$display" QT_QPA_PLATFORM=xcb TMPDIR="$scratch/tmp" HOME="$scratch/home" \
    XDG_RUNTIME_DIR="$scratch/runtime" LANG=C.UTF-8 VELTRAND_TEST_BUS_CONFIG="$bus_config" \
    DBUS_SYSTEM_BUS_ADDRESS="unix:path=$scratch/bus/no-system-bus" \
    dbus-run-session --config-file="$bus_config" -- "$@"
