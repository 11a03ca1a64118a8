#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Two builds of the same tree, each in a folder of its own, give the same .deb files bit for bit.
# Where one differs, prints which files in it do.
#   reproducible.sh DEB_DIR OTHER_DEB_DIR
set -euo pipefail
"$(dirname "$0")/buildable.sh" || exit $?
first=$1
second=$2
status=0
debs=("$first"/*.deb)
[ -f "${debs[0]}" ] || { echo "no package in $first" >&2; exit 1; }
# The file list with sizes and dates, and the md5sums of their contents.
contents() {
    dpkg-deb --contents "$1"
    dpkg-deb --ctrl-tarfile "$1" | tar -xO ./md5sums | sort -k 2
}
for deb in "${debs[@]}"; do
    other=$second/${deb##*/}
    if [ ! -f "$other" ]; then
        echo "FAIL: ${deb##*/} was not made again in $second"
        status=1
    elif ! cmp -s "$deb" "$other"; then
        echo "FAIL: ${deb##*/} differs between the two builds:"
        diff <(contents "$deb") <(contents "$other") || true
        status=1
    fi
done
[ "$status" -eq 0 ] && echo "the same bit for bit: ${debs[*]##*/}"
exit "$status"
