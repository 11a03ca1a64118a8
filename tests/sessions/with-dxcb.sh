#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command with DTK's desktop integration as a DDE desktop has it (the dxcb platform plugin,
# the chameleon style, the deepin platform theme), unpacked from Debian's packages into a private
# folder, never installed: with the plugin installed, every Qt program that cannot reach its X
# display crashes instead of ending cleanly.
#   with-dxcb.sh CACHE-DIR COMMAND...
# The packages are fetched once into CACHE-DIR. Exit 77 with the reason where they cannot be.
set -euo pipefail
cache=$1
shift
packages=(qt5dxcb-plugin dde-qt5integration libqt5xdg3 libqt5xdgiconloader3 libxcb-composite0)
root=$cache/root
mkdir -p "$cache"
exec 9>"$cache/lock"
flock 9
if [ ! -e "$root/done" ]; then
    rm -rf "$root" "$cache/debs"
    mkdir -p "$root" "$cache/debs"
    (cd "$cache/debs" && apt-get download "${packages[@]}" >"$cache/download.log" 2>&1) || {
        echo "with-dxcb: the packages cannot be fetched:" >&2
        tail -5 "$cache/download.log" >&2
        exit 77
    }
    for deb in "$cache"/debs/*.deb; do
        dpkg-deb -x "$deb" "$root"
    done
    touch "$root/done"
fi
flock -u 9
libs=$(echo "$root"/usr/lib/*-linux-gnu)
[ -e "$libs/qt5/plugins/platforms/libdxcb.so" ] || {
    echo "with-dxcb: no dxcb plugin in $root" >&2
    exit 77
}
export QT_PLUGIN_PATH=$libs/qt5/plugins LD_LIBRARY_PATH=$libs${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
export XDG_CURRENT_DESKTOP=Deepin
exec "$@"
