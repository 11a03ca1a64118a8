#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# lintian finds no error in the Debian package; its warnings and notes are printed.
#   package-lintian.sh DEB_DIR
set -euo pipefail
deb=$(echo "$1"/veltrand_*.deb)
[ -f "$deb" ] || { echo "no package in $1" >&2; exit 1; }
status=0
out=$(lintian --fail-on error --display-info --pedantic "$deb" 2>&1) || status=$?
# Said to root only, and CI runs as root.
grep -v '^running with root privileges is not recommended!$' <<<"$out" || true
exit "$status"
