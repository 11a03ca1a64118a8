#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the interface listing test inside network namespaces of its own, each with a known set of
# interfaces: one made of veth pairs, one with nothing but loopback. Nothing leaves the namespaces.
set -euo pipefail
test_binary=$1

if [ -z "${VELTRAND_NETNS_CASE:-}" ]; then
    if ! command -v ip >/dev/null; then
        echo "SKIP: needs ip (iproute2) to make the interfaces in a network namespace"
        exit 77
    fi
    if ! unshare --net true 2>/dev/null; then
        echo "SKIP: cannot create a network namespace here (needs root and unshare)"
        exit 77
    fi
    # shellcheck source=/dev/null # tests/sessions/leftovers.sh, checked on its own
    . "$(dirname "$(realpath -e -- "${BASH_SOURCE[0]}")")/leftovers.sh"
    table=$(mktemp)
    trap 'rm -f "$table"' EXIT
    after_exit rm -f "$table"
    VELTRAND_NETNS_CASE=veth VELTRAND_ADDRESS_TABLE=$table unshare --net "$0" "$@"
    VELTRAND_NETNS_CASE=loopback unshare --net "$0" "$@"
    exit 0
fi

ip link set lo up
if [ "$VELTRAND_NETNS_CASE" = veth ]; then
    # An ordinary Ethernet-like interface: IPv4 with broadcast, plus IPv6.
    ip link add eth0 type veth peer name eth0p
    ip addr add 192.0.2.10/24 brd + dev eth0
    ip -6 addr add 2001:db8::10/64 dev eth0 nodad
    ip link set eth0 up
    ip link set eth0p up
    # IPv4 without a broadcast address: a point-to-point address on a veth, and a tun device.
    ip link add ptp0 type veth peer name ptp0p
    ip addr add 198.51.100.5 peer 198.51.100.6 dev ptp0
    ip link set ptp0 up
    if ip tuntap add dev tun0 mode tun 2>/dev/null; then
        ip addr add 198.51.100.9 peer 198.51.100.10 dev tun0
    fi
    # Down, but with a usable address.
    ip link add down0 type veth peer name down0p
    ip addr add 203.0.113.7/24 brd + dev down0
    # Six addresses; only the fourth is excluded (a loopback address). Global scope keeps the
    # kernel's order the order of adding.
    ip link add six0 type veth peer name six0p
    for address in 198.18.1.1/24 198.18.2.1/24 198.18.3.1/24 127.0.0.5/8 198.18.5.1/24 198.18.6.1/24; do
        ip addr add "$address" brd + scope global dev six0
    done
    ip link set six0 up
    ip -o addr show >"$VELTRAND_ADDRESS_TABLE"
fi
exec env QT_QPA_PLATFORM=offscreen "$test_binary"
