#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times the test flow with the real ping over 127.0.0.1 .. 127.0.0.N (loopback only), in a window
# on a virtual X server of its own with a private session bus (no notification service there, so
# the notification fails at once): per run the wall time against the sum of its ping processes'
# lifetimes, the longest pause of the event loop and the peak memory, then the medians.
# Usage: scripts/bench-ping.sh [servers=5] [runs=3]    (needs a configured build/)
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build --target veltrand_pingbench >/dev/null
tests/sessions/with-session.sh build/tests/veltrand_pingbench "${1:-5}" "${2:-3}" 2>/dev/null
