#!/bin/bash
# Times the test flow headless with the real ping over 127.0.0.1 .. 127.0.0.N (loopback only):
# the run's wall time against the sum of its ping processes' lifetimes, and the longest pause of
# the event loop. Usage: scripts/bench-ping.sh [servers=5] [runs=3]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build --target veltrand_pingbench >/dev/null
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# A private session bus without a notification service: the notification fails at once.
env -u DISPLAY -u DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM=offscreen TMPDIR="$scratch" \
    dbus-run-session -- build/tests/veltrand_pingbench "${1:-5}" "${2:-3}" 2>/dev/null
