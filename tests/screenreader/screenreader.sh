#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the program on this session's display with a fake ping and a list server on 127.0.0.1:8080,
# and lets tests/screenreader/screenreader.py read and drive it through AT-SPI. Run inside
# tests/sessions/with-session.sh and tests/screenreader/with-accessibility-bus.sh, in a network
# namespace of its own.
#   screenreader.sh PROGRAM
set -euo pipefail

program=$1
here=$(cd "$(dirname "$0")" && pwd)
fakes=$(cd "$here/../fakes" && pwd)
if ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
    echo "screenreader: python3-pyatspi is missing (scripts/setup.sh installs it)" >&2
    exit 77
fi

# shellcheck source=tests/screenreader/scratch.sh
. "$here/scratch.sh"

# Built-in servers answer from tests/fakes/built-in.answers, never from the network: 223.5.5.5 is
# the fastest and 112.124.47.27 does not answer at all. Of the downloaded list, 127.0.0.27 is the
# fastest.
summaries="114.114.114.114=21.304/23.118/25.902/1.953,114.114.115.115=22.871/24.560/27.044/1.712"
summaries+=",223.5.5.5=8.112/9.034/10.457/0.961,223.6.6.6=9.5/10.2/11.0/0.5"
summaries+=",112.124.47.27=000/999/999/0"
mkdir "$scratch/bin" "$scratch/www"
cp "$fakes/ping" "$scratch/bin/ping"
{
    cat "$fakes/built-in.answers"
    echo '127.0.0.27 0.1/0.2/0.3/0.1'
    echo '127.0.0.* 1.0/2.0/3.0/0.5'
} >"$scratch/bin/ping.answers"
seq -f '127.0.0.%g' 1 30 >"$scratch/www/DNSList"
/usr/bin/python3 -m http.server 8080 --bind 127.0.0.1 --directory "$scratch/www" \
    >"$scratch/http.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do
    /usr/bin/python3 -c 'import socket; socket.create_connection(("127.0.0.1", 8080))' \
        2>/dev/null && break
    sleep 0.1
done

PATH="$scratch/bin:$PATH" VELTRAND_LIST_HOST=127.0.0.1 "$program" >"$scratch/program.log" 2>&1 &
program_pid=$!
pids+=("$program_pid")

status=0
/usr/bin/python3 "$here/screenreader.py" "$program_pid" "$summaries" 223.5.5.5 127.0.0.27 || status=$?
if [ "$status" -ne 0 ]; then
    echo "--- program output ---" >&2
    cat "$scratch/program.log" >&2
fi
exit "$status"
