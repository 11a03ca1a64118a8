#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The launcher entry and the AppStream metadata pass the freedesktop validators without a warning,
# and every screenshot the metadata names is a picture of this tree.
#   desktop-files.sh SOURCE_DIR METAINFO SCREENSHOT_BASE_URL
set -euo pipefail
source_dir=$1
metainfo=$2
website=$3
desktop=$source_dir/resource/desktop/net.veltrand.Veltrand.desktop
for tool in desktop-file-validate:desktop-file-utils appstreamcli:appstream; do
    if ! command -v "${tool%%:*}" >/dev/null; then
        echo "SKIP: needs ${tool%%:*} (package ${tool#*:})"
        exit 77
    fi
done
status=0

# desktop-file-validate exits 0 on warnings; hints are only suggestions.
out=$(desktop-file-validate "$desktop" 2>&1) || status=1
[ -n "$out" ] && echo "$out"
grep -q -E 'error:|warning:' <<<"$out" && status=1

# Not one hint either, pedantic ones included, but that the id has capitals: it is the launcher
# entry's name (net.veltrand.Veltrand.desktop), which is also the window's app id on Wayland and
# what docks pin.
out=$(appstreamcli validate --no-net --strict --pedantic "$metainfo" 2>&1) || status=1
echo "$out"
grep -E '^[EWIP]: ' <<<"$out" | grep -v ' cid-contains-uppercase-letter ' && status=1

images=$(sed -n 's|.*<image>\(.*\)</image>.*|\1|p' "$metainfo")
[ -n "$images" ] || { echo "no screenshot in $metainfo"; status=1; }
for url in $images; do
    path=${url#"$website"}
    if [ "$path" = "$url" ] || [ ! -f "$source_dir/$path" ]; then
        echo "screenshot $url is not $website + a picture of this tree"
        status=1
    fi
done
exit "$status"
