#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the desktop tests in every session they know, Mutter's (GNOME's compositor) included, which
# scripts/test.sh and CI skip because Mutter is a large install: each compositor nested in a
# virtual X server, the program on native Wayland and on XWayland, with and without DTK's
# platform plugin. Installs what is missing and builds first.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --desktops
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRAND_WERROR="${VELTRAND_WERROR:-OFF}" \
    >/dev/null
cmake --build build -j"$(nproc)" --target tst_desktops
ctest --test-dir build --output-on-failure -j"$(nproc)" -R '^desktop_'
