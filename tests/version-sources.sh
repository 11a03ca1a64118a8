#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The files that name the version by hand name the one of CMake's project(), which the program and
# the package take: the manual page, the newest release of the AppStream metadata and the newest
# entry of debian/changelog; and those two releases carry the same date.
#   version-sources.sh SOURCE_DIR VERSION
set -euo pipefail
source_dir=$1
version=$2
manpage=docs/veltrand.1
metainfo=resource/desktop/net.veltrand.Veltrand.metainfo.xml.in
changelog=debian/changelog
cd "$source_dir"
status=0

# same WHERE WHAT FOUND EXPECTED [WHOSE]
same() {
    if [ "$3" != "$4" ]; then
        echo "$1: $2 is '$3', not ${5:-}'$4'"
        status=1
    fi
}

same "$manpage" "the version of .TH" \
    "$(sed -n 's/^\.TH .*"Veltrand \([^"]*\)".*/\1/p' "$manpage")" "$version"

release=$(grep -m 1 -o '<release [^>]*>' "$metainfo" || true)
same "$metainfo" "the newest release" \
    "$(sed -n 's/.* version="\([^"]*\)".*/\1/p' <<<"$release")" "$version"

same "$changelog" "the newest entry" \
    "$(sed -n '1s/^veltrand (\([^)]*\)).*/\1/p' "$changelog")" "$version"

signed=$(sed -n 's/^ -- .*>  //p' "$changelog" | head -n 1)
same "$changelog" "the date of the newest entry" \
    "$(date -u -d "$signed" +%F 2>/dev/null || echo "$signed")" \
    "$(sed -n 's/.* date="\([^"]*\)".*/\1/p' <<<"$release")" "the newest AppStream release's "

[ "$status" -eq 0 ] && echo "version $version in $manpage, $metainfo and $changelog"
exit "$status"
