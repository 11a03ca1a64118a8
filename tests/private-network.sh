#!/bin/bash
# Runs a command in a network namespace of its own with only loopback up, so that its list server
# on 127.0.0.1:8080 meets no other test's and nothing it sends leaves the machine.
set -euo pipefail
if ! unshare --net true 2>/dev/null; then
    echo "private-network: cannot make a network namespace (needs root)" >&2
    exit 77
fi
exec unshare --net bash -c 'ip link set lo up && exec "$@"' bash "$@"
