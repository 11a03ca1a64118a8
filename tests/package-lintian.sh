#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# lintian finds no error in the Debian package; its warnings and notes are printed.
#   package-lintian.sh DEB_DIR
set -euo pipefail
deb=$(echo "$1"/veltrand_*.deb)
[ -f "$deb" ] || { echo "no package in $1" >&2; exit 1; }
# lintian leaves files of its own in TMPDIR; a folder of ours takes them.
# shellcheck source=/dev/null # tests/leftovers.sh, checked on its own
. "$(dirname "$(realpath -e -- "${BASH_SOURCE[0]}")")/leftovers.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
after_exit rm -rf "$scratch"
status=0
out=$(TMPDIR=$scratch lintian --fail-on error --display-info --pedantic "$deb" 2>&1) || status=$?
# Said to root only, and CI runs as root.
grep -v '^running with root privileges is not recommended!$' <<<"$out" || true
exit "$status"
