#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads the running program the way a screen reader does, through AT-SPI, and drives it through
the actions a screen reader offers: intro page, test page, a test run, a list update, a second run.
Arguments: the program's process id, the expected summaries of the built-in servers as
address=summary pairs in list order, the best of them, and the best address of the downloaded
list."""
import re
import sys

import pyatspi

from atspitree import application, descendants, fail, wait_for

PID = int(sys.argv[1])
EXPECTED = dict(pair.split("=", 1) for pair in sys.argv[2].split(","))
BUILT_IN_BEST = sys.argv[3]
DOWNLOADED_BEST = sys.argv[4]
BEST_MARK = "，最佳服务器"
UNTESTED = "待测试"
# What DTK and Qt would give a screen reader in place of a name: their class names.
CLASS_NAME = re.compile(r"\b(D[A-Z][a-z]+[A-Z]\w*|Q[A-Z][a-z]+\w*|MainWindow\w*)\b")


def spoken(address, summary):
    """A row's name: its address and its summary in words."""
    if summary == "000/999/999/0":
        words = "无应答"
    elif "/" in summary:
        words = "最优 %s 毫秒，平均 %s 毫秒，最差 %s 毫秒，方差 %s 毫秒" % tuple(summary.split("/"))
    else:
        words = summary
    return address + "，" + words


def find(role, name=None):
    app = application(PID)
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
    """Each row's address, its whole name and whether it is in view."""
    result_list = find(pyatspi.ROLE_LIST, "DNS服务器测试结果")
    if result_list is None:
        return None
    return [(row.name.split("，")[0], row.name, row.getState().contains(pyatspi.STATE_SHOWING))
            for row in result_list]


def finished_rows(count):
    current = rows()
    if not current or len(current) != count:
        return None
    if any(name.endswith(UNTESTED) for _, name, _ in current):
        return None
    if not any(name.endswith(BEST_MARK) for _, name, _ in current):
        return None
    return current


def check_best(current, best):
    marked = [address for address, name, _ in current if name.endswith(BEST_MARK)]
    if marked != [best]:
        fail("best mark on %s, expected on %s" % (marked, best))
    showing = [address for address, _, shown in current if shown]
    if best not in showing:
        fail("the best row %s is not in view; rows in view: %s" % (best, showing))


def check_names():
    """No part of the window is named after its class, and the title bar's buttons by what they
    do."""
    app = application(PID)
    named = [(node.getRoleName(), node.name) for node in descendants(app)
             if CLASS_NAME.search(node.name or "")]
    if named:
        fail("parts named after their class: %s" % named)
    frames = [node.name for node in app if node is not None]
    if "Ostrovel" not in frames:
        fail("no window named by its title; windows: %s" % frames)
    # With DTK's integration the about dialog's title bar is in the tree as well.
    buttons = {node.name for node in descendants(app)
               if node.getRole() == pyatspi.ROLE_PUSH_BUTTON
               and node.name in ("主菜单", "最小化", "最大化", "退出全屏", "关闭")}
    if buttons != {"主菜单", "最小化", "最大化", "退出全屏", "关闭"}:
        fail("title bar buttons named %s" % sorted(buttons))


wait_for("the program on the accessibility bus", lambda: application(PID))

diagram = wait_for("the diagram", lambda: find(pyatspi.ROLE_IMAGE, "域名解析过程"))
if not diagram.description:
    fail("the diagram has no description")
check_names()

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
if [name for _, name, _ in before] != [spoken(a, UNTESTED) for a in EXPECTED]:
    fail("rows before the run: %s" % before)

press("开始测试")
after = wait_for("the end of the run", lambda: finished_rows(len(EXPECTED)))
for address, name, _ in after:
    expected = spoken(address, EXPECTED.get(address)) + (BEST_MARK if address == BUILT_IN_BEST else "")
    if name != expected:
        fail("row %s reads %r, expected %r" % (address, name, expected))
check_best(after, BUILT_IN_BEST)
notice = find(pyatspi.ROLE_NOTIFICATION)
if notice is None or not notice.name.startswith("测试完成，最佳服务器 " + BUILT_IN_BEST):
    fail("the end of the run is not announced: %s" % (notice and notice.name))
print("built-in list read: " + "; ".join(name for _, name, _ in after))
print("announced: " + notice.name)

press("更新DNS列表")
DOWNLOADED = ["127.0.0.%d" % i for i in range(1, 31)]
# The rows' changes reach the reader as events, one after the other: wait for all of them.
downloaded = wait_for("the 30 downloaded addresses",
                      lambda: (lambda r: r if r and [a for a, _, _ in r] == DOWNLOADED
                               else None)(rows()))
if any(not name.endswith(UNTESTED) for _, name, _ in downloaded):
    fail("downloaded rows are not all untested")

press("开始测试")
again = wait_for("the end of the second run", lambda: finished_rows(30))
check_best(again, DOWNLOADED_BEST)
print("downloaded list read: %d rows, best %s in view" % (len(again), DOWNLOADED_BEST))
