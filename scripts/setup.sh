#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what building, running and testing Veltrand need on Debian 12, and nothing when all of it
# is there already. DTK comes without its Recommends: the dxcb platform plugin they pull in turns a
# failed X connection into a crash (the desktop tests unpack it privately instead).
#   --desktops   also Mutter, for the desktop tests under GNOME's compositor (about 50 MB more)
#   --sanitize   also the runtimes of GCC's AddressSanitizer and UBSan (scripts/test.sh --sanitize)
#   --fuzz       also clang with libFuzzer and llvm-symbolizer (scripts/fuzz.sh)
#   --ci         also clang-format, clang-tidy, shellcheck, pyflakes and git (scripts/check-style.sh),
#                and OpenVPN with NetworkManager's plugin for it (the sandbox's VPN server)
#   --pre-commit the style tools and pre-commit, which runs scripts/check-style.sh before each commit
set -euo pipefail

packages=(
    # build; the X client library (whether a display answers) and its DAMAGE extension for the
    # benchmark's window watcher
    g++ make cmake pkg-config qtbase5-dev libdtkwidget-dev libdtkcore-dev libxcb1-dev
    libxcb-damage0-dev
    # run: Chinese text, the programs the tool drives, a session bus for its notification
    fonts-wqy-microhei iputils-ping network-manager dbus dbus-daemon
    # tests: virtual X server, namespaces, a small HTTP server, a real name server on loopback
    xvfb iproute2 util-linux mount python3 dnsmasq-base
    # tests: a Chinese locale made from its source, for what the tools say in a Chinese session
    locales
    # tests: a real window manager that frames the window and leaves room for a panel
    openbox
    # tests: Wayland compositors nested in the virtual X server, with XWayland, and Qt's Wayland
    # platform (the other tests run on Xvfb without a Wayland display)
    weston sway xwayland qtwayland5
    # the Debian packages (scripts/package.sh: dpkg-buildpackage with debhelper) and their checks:
    # the desktop file and AppStream validators, lintian, a window finder (fakeroot: dpkg as a user)
    dpkg-dev debhelper file fakeroot desktop-file-utils appstream lintian x11-utils
    # real X wheel events; the accessibility bus and the client library screen readers use
    xdotool at-spi2-core python3-pyatspi
    # the screen reader Orca, whose test reads what it would say (no audio device needed)
    orca
)
for mode in "$@"; do
    case $mode in
        --desktops) packages+=(mutter) ;;
        --sanitize) packages+=(libasan8 libubsan1) ;;
        --fuzz) packages+=(clang libclang-rt-14-dev llvm-14) ;;
        --ci)
            packages+=(clang-format clang-tidy shellcheck pyflakes3 git openvpn
                network-manager-openvpn)
            ;;
        --pre-commit) packages+=(clang-format clang-tidy shellcheck pyflakes3 git pre-commit) ;;
        *)
            echo "usage: $0 [--desktops] [--sanitize] [--fuzz] [--ci] [--pre-commit]" >&2
            exit 2
            ;;
    esac
done

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
