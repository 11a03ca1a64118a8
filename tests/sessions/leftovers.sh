#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the suite's wrapper scripts, so that nothing a test starts outlives it unseen.
#
#   mark_test_run        exports VELTRAND_TEST_RUN, the CTest run this script belongs to
#                        ("PID.START" of its ctest process; empty outside CTest), to everything it
#                        starts. The suite's last test (tests/sessions/no-leftovers.sh) finds by it what a test of
#                        its run left running, and tells that from another run at the same time.
#   after_exit COMMAND   runs COMMAND once this script has ended, however it ended. CTest ends a
#                        test that runs past its time limit with SIGKILL to its whole process
#                        tree, and no trap runs then: what the test started outside that tree (the
#                        NetworkManager sandbox's daemons) and its folders would stay. COMMAND runs
#                        in a process outside the tree, without output, after the script's own
#                        cleanup if that ran: it must be harmless twice.
#   remove_x_locks PID   removes the lock and socket of each X display that PID holds, once
#                        nothing runs under PID: an X server or a compositor that keeps a display
#                        for XWayland leaves them when it is killed with SIGKILL.

# Sets STAT_STATE, STAT_PPID and STAT_START from /proc/PID/stat (fields 3, 4 and 22). The command
# name may hold blanks and parentheses, so the fields are split after the last ')'.
read_proc_stat() {
    local stat
    read -r stat 2>/dev/null <"/proc/$1/stat" || return 1
    local -a fields
    read -r -a fields <<<"${stat##*) }"
    STAT_STATE=${fields[0]}
    STAT_PPID=${fields[1]}
    STAT_START=${fields[19]}
}

# True while PID is the process that started at START and has not ended; a zombie has ended (this
# machine's init may never reap it).
runs_as() {
    read_proc_stat "$1" && [[ $STAT_START == "$2" && $STAT_STATE != Z && $STAT_STATE != X ]]
}

# The run of the nearest ctest process above this script, if any.
test_run_id() {
    local pid=$$ command
    while ((pid > 1)) && read_proc_stat "$pid"; do
        read -r command 2>/dev/null <"/proc/$pid/comm" || return 0
        if [[ $command == ctest ]]; then
            echo "$pid.$STAT_START"
            return 0
        fi
        pid=$STAT_PPID
    done
}

mark_test_run() {
    [[ -n ${VELTRAND_TEST_RUN:-} ]] || VELTRAND_TEST_RUN=$(test_run_id)
    export VELTRAND_TEST_RUN
}

after_exit() {
    local owner=$$ start
    read_proc_stat "$owner"
    start=$STAT_START
    # Forked twice: the second process is no longer anybody's child in the test's tree, so a kill
    # of that tree misses it; and it ignores what a terminal sends to its whole process group.
    (
        trap '' INT TERM HUP QUIT
        {
            while runs_as "$owner" "$start"; do
                sleep 0.2
            done
            "$@"
        } </dev/null >/dev/null 2>&1 &
    )
}

remove_x_locks() {
    local lock display
    if read_proc_stat "$1" && [[ $STAT_STATE != Z && $STAT_STATE != X ]]; then
        return 0
    fi
    for lock in /tmp/.X*-lock; do
        [[ $(tr -d ' ' 2>/dev/null <"$lock") == "$1" ]] || continue
        display=${lock#/tmp/.X}
        display=${display%-lock}
        rm -f -- "$lock" "/tmp/.X11-unix/X$display"
    done
}
