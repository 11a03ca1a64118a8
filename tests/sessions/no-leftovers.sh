#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The last test of every CTest run: fails, naming each with the test that started it, while a
# process that a test of this run started is still running: a NetworkManager sandbox, a bus, an
# X server, a compositor, a test program. They carry the run's mark (tests/sessions/leftovers.sh),
# so that what a run of another checkout or build tree has running at the same time is never taken
# for one. What the cleanup of a killed test is still ending gets up to a minute.
set -euo pipefail
# shellcheck source=/dev/null # tests/sessions/leftovers.sh, checked on its own
. "$(dirname "$(realpath -e -- "${BASH_SOURCE[0]}")")/leftovers.sh"
readonly grace_seconds=60

run=$(test_run_id)
if [[ -z $run ]]; then
    echo "SKIP: not started by ctest, so there is no run to look for"
    exit 77
fi

# One line a process of the run that still runs: the test that started it, its PID and command.
# Not exported here, the mark is on none of this script's own processes.
left_running() {
    local environ pid test command
    while read -r environ; do
        pid=${environ#/proc/}
        pid=${pid%/environ}
        command=$(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline") || continue
        [[ -n $command ]] || continue # ended meanwhile
        test=$(tr '\0' '\n' 2>/dev/null <"$environ" | sed -n 's/^VELTRAND_TEST_NAME=//p')
        echo "  ${test:-?}: $pid $command"
    done < <(grep -lszxF "VELTRAND_TEST_RUN=$run" /proc/[0-9]*/environ)
}

while :; do
    found=$(left_running)
    [[ -z $found ]] && exit 0
    ((SECONDS < grace_seconds)) || break
    sleep 0.2
done
echo "no-leftovers: still running, $grace_seconds s after the last test of this run ended:"
echo "$found"
exit 1
