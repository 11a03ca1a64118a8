#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the apply flow test against a real NetworkManager, inside a sandbox of its own
# (nm-sandbox/nm-sandbox.sh) that can neither see nor change this machine's network. Exits 77
# only where the sandbox cannot run here. Arguments after the test program go to it (a test
# function, a data row, -v2).
set -euo pipefail
test_binary=$(realpath -e -- "$1")
shift
here=$(dirname "$(realpath -e -- "${BASH_SOURCE[0]}")")
sandbox=$here/nm-sandbox.sh
# shellcheck source=/dev/null # tests/sessions/leftovers.sh, checked on its own
. "$here/../sessions/leftovers.sh"
mark_test_run
readonly ifname=vapply0
# For a second connection, whose DNS may come before the profile's.
readonly second_ifname=vapply1
# Set up by hand, as another program would, and left alone by NetworkManager.
readonly external_ifname=vapplyx
readonly unmanaged_ifname=vapplyu

status=0
"$sandbox" check || status=$?
if ((status == 77)); then
    echo "SKIP: no NetworkManager sandbox can run here (reason above)"
    exit 77
elif ((status != 0)); then
    exit "$status"
fi

dir=$(mktemp -d)
scratch=$(mktemp -d)
cleanup() {
    "$sandbox" stop "$dir" || true
    rm -rf -- "$dir" "$scratch"
}
trap cleanup EXIT
# The sandbox's daemons run outside this script's process tree: a kill of the tree, as by CTest's
# time limit, would leave them running.
after_exit cleanup

"$sandbox" start "$dir" "$ifname" "$second_ifname" \
    --external "$external_ifname" --unmanaged "$unmanaged_ifname"
# An OpenVPN server on the peer side, where OpenVPN is installed; the test that needs it skips
# without it.
vpn_data=""
status=0
"$sandbox" vpn-peer "$dir" || status=$?
if ((status == 0)); then
    vpn_data=$(cat "$dir/vpn/data")
elif ((status != 77)); then
    exit "$status"
fi
mkdir -p "$scratch/home" "$scratch/tmp" "$scratch/runtime"
chmod 700 "$scratch/runtime"
cd "$scratch"
"$sandbox" exec "$dir" -- env -u DISPLAY -u DBUS_SESSION_BUS_ADDRESS \
    QT_QPA_PLATFORM=offscreen LC_ALL=C HOME="$scratch/home" TMPDIR="$scratch/tmp" \
    XDG_RUNTIME_DIR="$scratch/runtime" \
    DBUS_SYSTEM_BUS_ADDRESS="$(cat "$dir/bus.address")" \
    VELTRAND_SANDBOX_IFNAME="$ifname" VELTRAND_SANDBOX_UUID="$(cat "$dir/uuid")" \
    VELTRAND_SANDBOX_SECOND_IFNAME="$second_ifname" \
    VELTRAND_SANDBOX_EXTERNAL_IFNAME="$external_ifname" \
    VELTRAND_SANDBOX_UNMANAGED_IFNAME="$unmanaged_ifname" \
    VELTRAND_SANDBOX_VPN_DATA="$vpn_data" \
    "$test_binary" "$@"
