#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds Veltrand with its tests and runs every test. Each GUI test gets
# its own virtual X server and session bus; the namespace tests need root and skip without it.
#   scripts/test.sh              plain build in build/
#   scripts/test.sh --sanitize   the same suite under AddressSanitizer, LeakSanitizer and UBSan,
#                                built in build-sanitize/
# VELTRAND_WERROR=ON makes every compiler warning an error, as CI has it.
set -euo pipefail
cd "$(dirname "$0")/.."
case ${1:-} in
    "") setup=() build=build options=() ;;
    --sanitize) setup=(--sanitize) build=build-sanitize options=(-DVELTRAND_SANITIZE=ON) ;;
    *)
        echo "usage: $0 [--sanitize]" >&2
        exit 2
        ;;
esac
scripts/setup.sh "${setup[@]}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRAND_WERROR="${VELTRAND_WERROR:-OFF}" \
    "${options[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
