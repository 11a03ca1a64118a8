#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Not a test: stands in for a screen reader on the accessibility bus for scripts/bench-lists.sh.
# It listens to the events a screen reader such as Orca asks for, so that Qt sends each of them
# over the bus, as it does when a reader runs; Qt sends none that no one listens to. It writes
# "ready" once it listens and, when it ends (SIGTERM), "events=N TYPE=N ...": the number it
# received, in all and of each type.
#   eventlistener.py OUTPUT-FILE
import signal
import sys

import pyatspi
from gi.repository import GLib

EVENTS = [
    "object:children-changed",
    "object:property-change",
    "object:state-changed",
    "object:text-changed",
    "object:selection-changed",
    "object:active-descendant-changed",
    "object:visible-data-changed",
    "window",
    "focus",
]

output = sys.argv[1]
received = {}


def count(event):
    received[event.type] = received.get(event.type, 0) + 1


def finish():
    types = "".join(f" {kind}={number}" for kind, number in sorted(received.items()))
    with open(output, "a", encoding="utf-8") as file:
        file.write(f"events={sum(received.values())}{types}\n")
    pyatspi.Registry.stop()
    return GLib.SOURCE_REMOVE


pyatspi.Registry.registerEventListener(count, *EVENTS)
GLib.unix_signal_add(GLib.PRIORITY_HIGH, signal.SIGTERM, finish)
with open(output, "w", encoding="utf-8") as file:
    file.write("ready\n")
pyatspi.Registry.start()
