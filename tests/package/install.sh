#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian package with dpkg into a scratch root whose package database mirrors this
# machine's, so that dpkg checks the dependencies for real while the machine itself stays untouched;
# checks what it installed, starts the installed program on a virtual X server, then purges the
# package and checks that nothing is left behind.
#   install.sh DEB_DIR WITH_SESSION
set -euo pipefail
"$(dirname "$0")/buildable.sh" || exit $?
deb=$(echo "$1"/veltrand_*.deb)
with_session=$2
[ -f "$deb" ] || { echo "no package in $1" >&2; exit 1; }

# shellcheck source=/dev/null # tests/sessions/leftovers.sh, checked on its own
. "$(dirname "$(realpath -e -- "${BASH_SOURCE[0]}")")/../sessions/leftovers.sh"
root=$(mktemp -d "${TMPDIR:-/tmp}/veltrand-root.XXXXXX")
trap 'rm -rf "$root"' EXIT
after_exit rm -rf "$root"
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# dpkg wants a file list for each installed package; empty ones say that none of their files is in
# the scratch root (true), so it neither warns nor removes anything but ours.
admin=$root/var/lib/dpkg
mkdir -p "$admin/info" "$admin/updates" "$admin/triggers"
cp /var/lib/dpkg/status "$admin/status"
for list in /var/lib/dpkg/info/*.list; do
    : >"$admin/info/${list##*/}"
done
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(fakeroot)
in_root() { "${as_root[@]}" dpkg --root="$root" --log=/dev/null "$@"; }

in_root --install "$deb"
[ "$(in_root --status veltrand | sed -n 's/^Status: //p')" = "install ok installed" ] ||
    fail "dpkg does not list veltrand as installed"

field() { dpkg-deb --field "$deb" "$1"; }
for want in libdtkwidget5 libdtkcore5 libqt5widgets5 libqt5dbus5 libqt5network5 iputils-ping \
    network-manager; do
    [[ ", $(field Depends)," == *", $want "* || ", $(field Depends)," == *", $want,"* ]] ||
        fail "Depends lacks $want: $(field Depends)"
done
[ "$(field Recommends)" = notification-daemon ] || fail "Recommends: $(field Recommends)"
[ "$(field Section)" = net ] || fail "Section: $(field Section)"
[ -n "$(field Homepage)" ] || fail "no Homepage"

share=$root/usr/share
expected=(
    "$root/usr/bin/veltrand"
    "$share/applications/net.veltrand.Veltrand.desktop"
    "$share/metainfo/net.veltrand.Veltrand.metainfo.xml"
    "$share/icons/hicolor/scalable/apps/veltrand.svg"
    "$share/man/man1/veltrand.1.gz"
    "$share/doc/veltrand/copyright"
    "$share/doc/veltrand/changelog.gz"
)
for size in 16 22 24 32 48 64 128 256; do
    expected+=("$share/icons/hicolor/${size}x$size/apps/veltrand.png")
done
for file in "${expected[@]}"; do
    [ -f "$file" ] || fail "not installed: ${file#"$root"}"
done
[ -x "$root/usr/bin/veltrand" ] || fail "the program is not executable"

desktop=$share/applications/net.veltrand.Veltrand.desktop
out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -f "$share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no icon named $icon in the theme"
# The metainfo, its launchable desktop entry and the icon, read together as a software centre does.
out=$(appstreamcli validate-tree --no-net --strict "$root" 2>&1) || fail "validate-tree: $out"

# The launcher finds the window by its class.
class=$("$with_session" "$(dirname "$0")/../shows-window.sh" "$root/usr/bin/veltrand") ||
    fail "the installed program did not show its window"
wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
[[ $class == *", \"$wm_class\"" ]] || fail "window class $class, launcher expects $wm_class"

in_root --purge veltrand
[ -z "$(in_root --status veltrand 2>/dev/null | sed -n 's/^Status: //p')" ] ||
    fail "veltrand still known to dpkg after purge"
left=$(cd "$root" && find . -mindepth 1 -path ./var -prune -o -print)
[ -z "$left" ] || fail "left behind after purge: $left"
left=$(find "$admin/info" -name 'veltrand.*')
[ -z "$left" ] || fail "dpkg data left behind: $left"

[ "$failures" -eq 0 ] || exit 1
echo "installed, started and purged $(basename "$deb")"
