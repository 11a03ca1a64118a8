#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the screen-reader tests: a scratch folder in $scratch, and the background processes
# whose PIDs they add to $pids; at the end of the test, however it ends, the processes are ended
# and the folder goes.
scratch=$(mktemp -d)
pids=()
# shellcheck disable=SC2317 # called through the EXIT trap
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$scratch"
}
trap cleanup EXIT
