#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts a sandbox, changes its profile's DNS through the real NetworkManager
# inside, and checks that the machine itself saw nothing of it and that stop
# leaves no process behind. Exits 77 where a sandbox cannot run.
set -euo pipefail

here=$(dirname "$(realpath -e -- "${BASH_SOURCE[0]}")")
sandbox=$here/nm-sandbox.sh
# shellcheck source=/dev/null # tests/sessions/leftovers.sh, checked on its own
. "$here/../sessions/leftovers.sh"
mark_test_run
"$sandbox" check || exit $?

passed=0
failed=0
expect() {
    local what=$1 want=$2 got=$3
    if [[ $got == "$want" ]]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        printf 'FAIL: %s\n  expected: %q\n  got:      %q\n' "$what" "$want" "$got" >&2
    fi
}

host_state() {
    ip -o link
    ip -o addr
    ip route show table all
    ls -la /etc/NetworkManager /etc/NetworkManager/system-connections /var/lib/NetworkManager
}

dir=$(mktemp -d)
work=$(mktemp -d)
cleanup() {
    "$sandbox" stop "$dir" || true
    rm -rf -- "$dir" "$work"
}
trap cleanup EXIT
# The sandbox's daemons run outside this script's process tree: a kill of the tree, as by CTest's
# time limit, would leave them running.
after_exit cleanup

cp -p /etc/resolv.conf "$work/resolv.conf"
host_state >"$work/before"

"$sandbox" start "$dir" vtest0 --external vtestx --unmanaged vtestu
uuid=$(cat "$dir/uuid")
in_sandbox() {
    "$sandbox" exec "$dir" -- env LC_ALL=C "$@"
}

expect "device is managed and connected" "vtest0:connected:veltrand-test" \
    "$(in_sandbox nmcli -t -f DEVICE,STATE,CONNECTION device | grep '^vtest0:' || true)"
expect "device set up by hand" "vtestx:connected (externally)" \
    "$(in_sandbox nmcli -t -f DEVICE,STATE device | grep '^vtestx:' || true)"
expect "device left unmanaged" "vtestu:unmanaged" \
    "$(in_sandbox nmcli -t -f DEVICE,STATE device | grep '^vtestu:' || true)"
expect "addresses set by hand stay" $'10.230.0.2/24\n10.240.0.2/24' \
    "$(in_sandbox ip -4 -o addr show | awk '$2 ~ /^vtest[xu]$/ { print $4 }' | sort)"
expect "con mod exit code" 0 \
    "$(in_sandbox nmcli con mod "$uuid" ipv4.dns 127.0.0.53 ipv4.ignore-auto-dns yes >/dev/null && echo 0 || echo $?)"
expect "con up exit code" 0 \
    "$(in_sandbox nmcli con up "$uuid" >/dev/null && echo 0 || echo $?)"
expect "dns read back" $'127.0.0.53\nyes' \
    "$(in_sandbox nmcli -g ipv4.dns,ipv4.ignore-auto-dns con show "$uuid")"
expect "exit code passes through" 3 "$(in_sandbox sh -c 'exit 3' && echo 0 || echo $?)"
expect "only the sandbox's interfaces inside" $'lo\nvtest0\nvtestu\nvtestx' \
    "$(in_sandbox ls -1 /sys/class/net)"
expect "resolv.conf inside is the empty placeholder" "" "$(in_sandbox cat /etc/resolv.conf)"
expect "profile stored in the sandbox's own directory" yes \
    "$([[ -f $dir/etc-NetworkManager/system-connections/veltrand-test.nmconnection ]] && echo yes || echo no)"

# The VPN server, where OpenVPN is installed: a profile of its data comes up over vtest0.
recorded=4
status=0
"$sandbox" vpn-peer "$dir" || status=$?
if ((status == 0)); then
    recorded=5
    in_sandbox nmcli con add type vpn vpn-type openvpn con-name vpn ipv6.method disabled \
        vpn.data "$(cat "$dir/vpn/data")" >/dev/null
    expect "VPN up over the interface" 0 \
        "$(in_sandbox nmcli con up vpn ifname vtest0 >/dev/null && echo 0 || echo $?)"
    expect "VPN listed with the interface" "vpn:vtest0" \
        "$(in_sandbox nmcli -t -f TYPE,DEVICE con show --active | grep '^vpn:' || true)"
else
    expect "vpn-peer skips, and only where it cannot run" 77 "$status"
fi

cp "$dir/pids" "$work/pids"
"$sandbox" stop "$dir"
# A zombie awaiting its reaping by init counts as gone.
left=""
while read -r role pid start; do
    if stat=$(cat "/proc/$pid/stat" 2>/dev/null); then
        read -r -a fields <<<"${stat##*) }"
        [[ ${fields[19]} == "$start" && ${fields[0]} != Z && ${fields[0]} != X ]] && left+="$role:$pid "
    fi
done <"$work/pids"
expect "every process was recorded" "$recorded" "$(wc -l <"$work/pids")"
expect "no recorded process left after stop" "" "$left"
expect "stop again is a no-op" 0 "$("$sandbox" stop "$dir" && echo 0 || echo $?)"
expect "exec after stop refuses" 125 "$("$sandbox" exec "$dir" -- true 2>/dev/null && echo 0 || echo $?)"

expect "host resolv.conf unchanged" same \
    "$(cmp -s /etc/resolv.conf "$work/resolv.conf" && echo same || echo differs)"
host_state >"$work/after"
expect "host interfaces, addresses and routes unchanged" "" \
    "$(diff "$work/before" "$work/after" || true)"

echo "nm-sandbox selftest: $passed passed, $failed failed"
((failed == 0))
