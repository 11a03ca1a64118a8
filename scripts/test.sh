#!/bin/bash
# Installs what is missing, builds Veltrand with its tests and runs every test. Each GUI test gets
# its own virtual X server and session bus; the namespace tests need root and skip without it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"
