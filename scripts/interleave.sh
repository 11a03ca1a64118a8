#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the interleaving test (tests/interleave/) by hand: random sequences of what a user does
# against a fake ping, a fake nmcli and a list server on loopback, in a network namespace, on a
# virtual X server and a session bus of its own. Prints the sequences and steps run, the
# distinct states of the flows reached, and the seed and shrunk steps of a failure, after which it
# exits non-zero.
#   scripts/interleave.sh [SECONDS=60] [SEED=today's date as yyyymmdd]
#   VELTRAND_INTERLEAVE_STEPS='start; wait 400; apply yes 30' scripts/interleave.sh
#                         replays one sequence; VELTRAND_INTERLEAVE_TRACE=1 prints what happens
#   VELTRAND_INTERLEAVE_STATES=1  also lists the states reached
set -euo pipefail
cd "$(dirname "$0")/.."
export VELTRAND_INTERLEAVE_SECONDS=${1:-60}
if [ -n "${2:-}" ]; then
    export VELTRAND_INTERLEAVE_SEED=$2
fi
[ -d build ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target tst_interleave >/dev/null
# The test function may run for as long as it is told, and shrink a failure after that.
export QTEST_FUNCTION_TIMEOUT=$(((VELTRAND_INTERLEAVE_SECONDS + 300) * 1000))
exec tests/sessions/in-netns.sh tests/sessions/with-session.sh build/tests/tst_interleave \
    randomSequences
