#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command with an accessibility bus of its own, as a desktop session starts it: the bus
# launcher inside the current session bus, its address published on the display's root window,
# where Qt and the screen reader look for it. Run inside tests/sessions/with-session.sh.
#   with-accessibility-bus.sh COMMAND...
set -euo pipefail

launcher=/usr/libexec/at-spi-bus-launcher
for tool in "$launcher" xprop dbus-send; do
    if ! command -v "$tool" >/dev/null; then
        echo "with-accessibility-bus: $tool is missing (scripts/setup.sh installs it)" >&2
        exit 77
    fi
done

# Settings in memory: the test session has no settings service.
export GSETTINGS_BACKEND=memory
"$launcher" --launch-immediately &
launcher_pid=$!
trap 'kill "$launcher_pid" 2>/dev/null; wait "$launcher_pid" 2>/dev/null || true' EXIT
address=
for _ in $(seq 50); do
    address=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
        org.a11y.Bus.GetAddress 2>/dev/null | tr -d ' ') && [ -n "$address" ] && break
    sleep 0.1
done
[ -n "$address" ] || { echo "with-accessibility-bus: the bus did not start" >&2; exit 1; }
xprop -root -f AT_SPI_BUS 8s -set AT_SPI_BUS "$address"
# Qt exposes its tree at once, without waiting to learn that a screen reader listens.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
"$@"
