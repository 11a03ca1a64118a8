#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a test in a network namespace of its own whose only interface is loopback. The list server
# port is fixed at 8080: here a list server of the test's own collides with nothing on the machine
# (a developer's web server, another checkout's tests running at the same time), and nothing the
# test sends can leave. As root a plain network namespace; as a user an unprivileged user namespace
# that maps the user to root inside it. Where neither can be made the test is skipped (exit 77).
set -euo pipefail

if [ -z "${VELTRAND_IN_NETNS:-}" ]; then
    if ! command -v ip >/dev/null; then
        echo "SKIP: needs ip (iproute2) to bring up loopback in a network namespace"
        exit 77
    fi
    for namespace in "unshare --net" "unshare --user --map-root-user --net"; do
        # Word splitting makes the command of each candidate.
        # shellcheck disable=SC2086
        if $namespace true 2>/dev/null; then
            VELTRAND_IN_NETNS=1 exec $namespace "$0" "$@"
        fi
    done
    echo "SKIP: cannot make a network namespace here (neither as root nor through an"
    echo "unprivileged user namespace); this test serves a list on 127.0.0.1:8080 and runs only"
    echo "on a loopback of its own"
    exit 77
fi

unset VELTRAND_IN_NETNS
ip link set lo up
# Tells a test that the loopback it serves on is its own.
export VELTRAND_OWN_LOOPBACK=1
exec "$@"
