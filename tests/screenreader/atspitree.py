# SPDX-License-Identifier: GPL-3.0-or-later
"""What the screen-reader tests share: the program's part of the AT-SPI tree, and waiting for it
to show something."""
import sys
import time

import pyatspi


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def application(pid):
    """The program with this process id, as the accessibility bus knows it; None before it has
    registered."""
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def descendants(node):
    for child in node:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def wait_for(what, condition, timeout=30):
    """What `condition` returns once it is true; fails when it is not within `timeout` seconds."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        try:
            result = condition()
        except Exception:  # the tree changes under us while the program works
            result = None
        if result:
            return result
        time.sleep(0.2)
    fail("timed out waiting for " + what)
    return None
