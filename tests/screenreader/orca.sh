#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the real Orca screen reader on the program and lets tests/screenreader/orca-keys.py drive the
# program by keys, as a blind user does, and check what Orca says. Everything the two meet is the
# test's own: two interfaces with addresses from the documentation ranges, a fake ping, a fake nmcli
# that answers for those interfaces, a list server on 127.0.0.1:8080, and a name server on loopback
# that answers the apply's DNS query (tests/tools/loopbackdns.cpp, preloaded). Run inside
# tests/sessions/in-netns.sh, tests/sessions/with-session.sh, tests/sessions/with-openbox.sh
# (without a window manager the window never becomes active, and Orca says nothing) and
# tests/screenreader/with-accessibility-bus.sh.
#   orca.sh PROGRAM LOOPBACKDNS
set -euo pipefail

program=$1
loopbackdns=$2
here=$(cd "$(dirname "$0")" && pwd)
fakes=$(cd "$here/../fakes" && pwd)
for tool in xdotool ip; do
    if ! command -v "$tool" >/dev/null; then
        echo "orca: $tool is missing (scripts/setup.sh installs it)" >&2
        exit 77
    fi
done
if ! /usr/bin/python3 -c 'import orca.orca_platform, pyatspi' 2>/dev/null; then
    echo "orca: the screen reader is not installed (package orca; scripts/setup.sh installs it)" >&2
    exit 77
fi

# shellcheck source=tests/screenreader/scratch.sh
. "$here/scratch.sh"

# Two interfaces for the interface box, alone in this namespace.
for interface in eth0:192.0.2.10 wlan0:198.51.100.20; do
    name=${interface%%:*}
    if ! ip link add "$name" type veth peer name "${name}p" 2>"$scratch/ip.log"; then
        echo "orca: cannot make the interface $name here: $(cat "$scratch/ip.log")" >&2
        exit 77
    fi
    ip addr add "${interface#*:}/24" brd + dev "$name"
done

# The program's PATH holds the fakes and the two tools they and the profile lookup use: the
# machine's nmcli and ping are out of its reach. The built-in servers answer from
# tests/fakes/built-in.answers: 223.5.5.5 is the fastest and 112.124.47.27 does not answer; but
# first 114.114.115.115 is quicker still and loses two replies of three, which makes it no best.
# No 127.0.0.x answers.
mkdir "$scratch/bin" "$scratch/www" "$scratch/orca"
ln -s "$(command -v grep)" "$scratch/bin/grep"
ln -s "$(command -v cat)" "$scratch/bin/cat"
cp "$fakes/ping" "$fakes/nmcli" "$scratch/bin/"
{
    echo "114.114.115.115 5.1/5.2/5.3/0.100 1"
    cat "$fakes/built-in.answers"
} >"$scratch/bin/ping.answers"
cat >"$scratch/bin/nmcli.listing" <<'LISTING'
NAME   UUID                                  TYPE      DEVICE
wired  0b2f3c1e-1111-4a2b-9c3d-5e6f7a8b9c0d  ethernet  eth0
wlan   7d8e9f00-2222-4b3c-8d4e-6f7a8b9c0d1e  wifi      wlan0
LISTING
# Each call of nmcli, a line in nmcli.log, for orca-keys.py.
for step in show mod up; do
    # shellcheck disable=SC2016 # expanded by the fake
    printf 'echo "$*" >>%q\n' "$scratch/nmcli.log" >"$scratch/bin/nmcli.$step"
done
touch "$scratch/nmcli.log"

# No list yet: the first update fails with 404.
/usr/bin/python3 -m http.server 8080 --bind 127.0.0.1 --directory "$scratch/www" \
    >"$scratch/http.log" 2>&1 &
pids+=($!)

# Its settings from its own folder, none from the machine's.
GSETTINGS_BACKEND=memory /usr/bin/python3 "$here/orca-logged.py" "$scratch/speech.log" \
    "$scratch/orca" >"$scratch/orca.out" 2>&1 &
orca_pid=$!
pids+=("$orca_pid")
for _ in $(seq 200); do
    grep -q "SPEECH OUTPUT: 'Screen reader on." "$scratch/speech.log" 2>/dev/null && break
    if ! kill -0 "$orca_pid" 2>/dev/null; then
        echo "orca: the screen reader did not start here:" >&2
        cat "$scratch/orca.out" >&2
        exit 77
    fi
    sleep 0.1
done
if ! grep -q "SPEECH OUTPUT: 'Screen reader on." "$scratch/speech.log"; then
    echo "orca: the screen reader did not start within 20 s:" >&2
    cat "$scratch/orca.out" >&2
    exit 1
fi

# The apply's DNS query to the built-in server is answered on loopback, and nothing else the program
# sends leaves it. A sanitizer build would want its runtime first among the preloaded libraries.
asan_options=${ASAN_OPTIONS:+$ASAN_OPTIONS:verify_asan_link_order=0}
LD_PRELOAD=$loopbackdns ASAN_OPTIONS=$asan_options PATH="$scratch/bin" VELTRAND_LIST_HOST=127.0.0.1 \
    "$program" >"$scratch/program.log" 2>&1 &
program_pid=$!
pids+=("$program_pid")

status=0
/usr/bin/python3 "$here/orca-keys.py" "$scratch/speech.log" "$program_pid" "$scratch/nmcli.log" \
    "$scratch/www" || status=$?
if [ "$status" -ne 0 ]; then
    echo "--- program output ---" >&2
    cat "$scratch/program.log" >&2
    echo "--- orca output ---" >&2
    cat "$scratch/orca.out" >&2
fi
exit "$status"
