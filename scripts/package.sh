#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package of Veltrand from this tree in build-deb/, with Debian's own compiler and
# linker flags (hardening included), and prints the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
eval "$(dpkg-buildflags --export=sh)"
cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=None -DVELTRAND_BUILD_TESTS=OFF \
    -DCMAKE_CXX_FLAGS="$CPPFLAGS $CXXFLAGS" -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" >/dev/null
cmake --build build-deb -j"$(nproc)"
rm -f build-deb/*.deb
(cd build-deb && cpack -G DEB >/dev/null)
ls "$PWD"/build-deb/*.deb
