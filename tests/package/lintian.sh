#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# lintian, pedantic and with its notes, finds nothing in the source and binary packages of the
# .changes but what debian/ overrides with a reason.
#   lintian.sh DEB_DIR
set -euo pipefail
"$(dirname "$0")/buildable.sh" || exit $?
changes=$(echo "$1"/veltrand_*.changes)
[ -f "$changes" ] || { echo "no .changes in $1" >&2; exit 1; }
# lintian leaves files of its own in TMPDIR; a folder of ours takes them.
# shellcheck source=/dev/null # tests/sessions/leftovers.sh, checked on its own
. "$(dirname "$(realpath -e -- "${BASH_SOURCE[0]}")")/../sessions/leftovers.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
after_exit rm -rf "$scratch"
status=0
out=$(TMPDIR=$scratch lintian --pedantic --display-info --fail-on error,warning,info,pedantic "$changes" 2>&1) ||
    status=$?
# Said to root only, and CI runs as root.
grep -v '^running with root privileges is not recommended!$' <<<"$out" || true
[ "$status" -eq 0 ] && echo "lintian: nothing to say about $(basename "$changes")"
exit "$status"
