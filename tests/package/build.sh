#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian packages of the tree into DEB_DIR with scripts/package.sh, for the package
# tests: the program's package, its debug symbols, the source package and the .changes.
#   build.sh SOURCE_DIR DEB_DIR
set -euo pipefail
"$(dirname "$0")/buildable.sh" || exit $?
# Two of them run beside the rest of the suite.
DEB_BUILD_OPTIONS="nocheck parallel=4" "$1/scripts/package.sh" "$2"
for made in veltrand_*.deb veltrand-dbgsym_*.deb veltrand_*.dsc veltrand_*.changes; do
    compgen -G "$2/$made" >/dev/null || { echo "FAIL: no $made in $2" >&2; exit 1; }
done
