#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Redraws docs/page-intro.png and docs/page-test.png under a virtual X server. The test run uses a
# fake ping that answers for the built-in servers at once: nothing is sent anywhere.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build --target veltrand_screenshots >/dev/null

fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT
cp tests/fakes/ping "$fake/ping"
cat >"$fake/ping.answers" <<'ANSWERS'
114.114.114.114 21.304/23.118/25.902/1.953
114.114.115.115 22.871/24.560/27.044/1.712
223.5.5.5 8.112/9.034/10.457/0.961
223.6.6.6 8.907/10.266/12.030/1.284
* 30.550/33.017/36.201/2.318
ANSWERS
PATH="$fake:$PATH" tests/sessions/with-session.sh build/tests/veltrand_screenshots "$PWD/docs"
echo "docs/page-intro.png docs/page-test.png"
