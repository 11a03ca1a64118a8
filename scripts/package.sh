#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Veltrand's Debian packages from this tree as Debian's build machines do: the source
# package first (debian/source/options leaves the build folders out of it), then, unpacked from
# it, the binary packages with dpkg-buildpackage. Everything lands in DIR (default build-deb/, or
# a folder outside the tree), nothing beside the tree. Prints the path of the program's .deb.
#   scripts/package.sh [DIR]
# The suite is scripts/test.sh's, so the build is nocheck unless DEB_BUILD_OPTIONS is set: set it,
# even empty, and dh_auto_test builds and runs the tests as well. It builds with as many jobs as
# there are cores, or parallel=N of DEB_BUILD_OPTIONS.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
tree=$PWD
out=$(realpath -m "${1:-build-deb}")
version=$(dpkg-parsechangelog -S Version)
export DEB_BUILD_OPTIONS=${DEB_BUILD_OPTIONS-nocheck}

rm -rf "$out"
mkdir -p "$out"
cd "$out"
dpkg-source --build "$tree" >/dev/null
dpkg-source --no-check --extract "veltrand_$version.dsc" "veltrand-$version" >/dev/null
cd "veltrand-$version"
if ! dpkg-buildpackage -us -uc >"$out/build.log" 2>&1; then
    tail -n 40 "$out/build.log" >&2
    echo "package.sh: dpkg-buildpackage failed; its whole output is in $out/build.log" >&2
    exit 1
fi
ls "$out"/veltrand_*.deb
