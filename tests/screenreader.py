#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads the running program the way a screen reader does, through AT-SPI, and drives it through
the actions a screen reader offers: intro page, test page, a test run, a list update, a second run.
Arguments: the program's process id, the expected summaries of the built-in servers as
address=summary pairs in list order, the best of them, and the best address of the downloaded
list."""
import sys
import time

import pyatspi

PID = int(sys.argv[1])
EXPECTED = dict(pair.split("=", 1) for pair in sys.argv[2].split(","))
BUILT_IN_BEST = sys.argv[3]
DOWNLOADED_BEST = sys.argv[4]
BEST_MARK = "，最佳服务器"
UNTESTED = "待测试"


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def wait_for(what, condition, timeout=30):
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


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == PID:
            return app
    return None


def descendants(node):
    for child in node:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def find(role, name=None):
    app = application()
    if app is None:
        return None
    for node in descendants(app):
        if node.getRole() == role and (name is None or node.name == name):
            return node
    return None


def press(name):
    button = wait_for("the button " + name, lambda: find(pyatspi.ROLE_PUSH_BUTTON, name))
    button.queryAction().doAction(0)


def rows():
    result_list = find(pyatspi.ROLE_LIST, "DNS服务器测试结果")
    if result_list is None:
        return None
    return [(row.name, row.description, row.getState().contains(pyatspi.STATE_SHOWING))
            for row in result_list]


def finished_rows(count):
    current = rows()
    if not current or len(current) != count:
        return None
    if any(description == UNTESTED for _, description, _ in current):
        return None
    if not any(description.endswith(BEST_MARK) for _, description, _ in current):
        return None
    return current


def check_best(current, best):
    marked = [name for name, description, _ in current if description.endswith(BEST_MARK)]
    if marked != [best]:
        fail("best mark on %s, expected on %s" % (marked, best))
    showing = [name for name, _, shown in current if shown]
    if best not in showing:
        fail("the best row %s is not in view; rows in view: %s" % (best, showing))


wait_for("the program on the accessibility bus", application)

diagram = wait_for("the diagram", lambda: find(pyatspi.ROLE_IMAGE, "域名解析过程"))
if not diagram.description:
    fail("the diagram has no description")
if not find(pyatspi.ROLE_PUSH_BUTTON, "主菜单"):
    fail("no menu button named 主菜单")

press("下一步")
bar = wait_for("the progress bar", lambda: find(pyatspi.ROLE_PROGRESS_BAR))
if bar.name != "测试进度":
    fail("progress bar named %r" % bar.name)
box = find(pyatspi.ROLE_COMBO_BOX)
labels = [relation.getTarget(0).name for relation in box.getRelationSet()
          if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY]
if labels != ["请选择当前网卡"]:
    fail("interface box labelled by %s" % labels)

before = wait_for("the result list", rows)
if [(name, description) for name, description, _ in before] != [(a, UNTESTED) for a in EXPECTED]:
    fail("rows before the run: %s" % before)

press("开始测试")
after = wait_for("the end of the run", lambda: finished_rows(len(EXPECTED)))
for name, description, _ in after:
    summary = description[:-len(BEST_MARK)] if name == BUILT_IN_BEST else description
    if summary != EXPECTED.get(name):
        fail("row %s reads %r, expected %r" % (name, description, EXPECTED.get(name)))
check_best(after, BUILT_IN_BEST)
print("built-in list read: " + "; ".join("%s %s" % row[:2] for row in after))

press("更新DNS列表")
DOWNLOADED = ["127.0.0.%d" % i for i in range(1, 31)]
# The rows' changes reach the reader as events, one after the other: wait for all of them.
downloaded = wait_for("the 30 downloaded addresses",
                      lambda: (lambda r: r if r and [n for n, _, _ in r] == DOWNLOADED
                               else None)(rows()))
if any(description != UNTESTED for _, description, _ in downloaded):
    fail("downloaded rows are not all untested")

press("开始测试")
again = wait_for("the end of the second run", lambda: finished_rows(30))
check_best(again, DOWNLOADED_BEST)
print("downloaded list read: %d rows, best %s in view" % (len(again), DOWNLOADED_BEST))
