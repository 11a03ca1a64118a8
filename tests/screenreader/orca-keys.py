#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Drives the program by keys, as a blind user does with Orca, and checks what Orca says after
each step: the window and the menu button, the result list row by row before and after a run, the
end of the run, the interface box and its change, the apply's confirmation and success, the undo's
confirmation and success, a failed list download and a run in which no server answers, whose
rows are no best.
Arguments: Orca's speech log (tests/screenreader/orca-logged.py), the program's process id, the
log of the fake nmcli and the folder the list server serves."""
import os
import re
import subprocess
import sys
import time

import pyatspi

from atspitree import application, descendants, fail, wait_for

LOG, PID, NMCLI_LOG, WWW = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
# Each entry of the log begins with the time; a spoken text of several lines goes on, indented, on
# the lines after it. "SPEECH OUTPUT: 'text'", then the voice it was said in.
ENTRY = re.compile(r"\n(?=\d\d:\d\d:\d\d\.\d+ - )")
SPEECH = re.compile(r"SPEECH OUTPUT: '(.*)'(?: voice=\w+)?\s*(?:\{.*\})?\s*$", re.DOTALL)
INDENT = re.compile(r"\n\s+")
# What DTK and Qt would have a screen reader say in place of a name: their class names.
CLASS_NAME = re.compile(r"\b(D[A-Z][a-z]+[A-Z]\w*|Q[A-Z][a-z]+\w*|MainWindow\w*)\b")


class Speech:
    """What Orca has said so far, and what it said since the last step began."""

    def __init__(self, path):
        self.path = path
        self.lines = []
        self.mark = 0

    def read(self):
        with open(self.path, encoding="utf-8", errors="replace") as log:
            entries = ENTRY.split(log.read())
        # The last entry may still be in the middle of being written.
        self.lines = [INDENT.sub("\n", m.group(1)) for m in map(SPEECH.search, entries[:-1]) if m]

    def since_mark(self):
        self.read()
        return self.lines[self.mark:]

    def expect(self, what, pattern, timeout=15):
        """Waits until a line said since the step began matches, and returns it."""
        wanted = re.compile(pattern)
        deadline = time.time() + timeout
        while time.time() < deadline:
            for line in self.since_mark():
                if wanted.search(line):
                    return line
            time.sleep(0.1)
        fail("Orca did not say %s (/%s/); it said: %s" % (what, pattern, self.since_mark()))


def press(*keys):
    """Starts a step: what Orca says from now on is its answer to these keys."""
    speech.read()
    speech.mark = len(speech.lines)
    for key in keys:
        subprocess.run(["xdotool", "key", "--clearmodifiers", key], check=True)
        time.sleep(0.15)


def step(keys, what, pattern):
    press(*keys)
    line = speech.expect(what, pattern)
    print("%-28s -> %s" % (" ".join(keys), line))
    return line


def result_rows():
    for node in descendants(application(PID)):
        if node.getRole() == pyatspi.ROLE_LIST and node.name == "DNS服务器测试结果":
            return node.childCount
    return None


def box_text():
    """The text of the message box now open, as the box itself holds it."""
    deadline = time.time() + 15
    while time.time() < deadline:
        try:
            for node in descendants(application(PID)):
                if node.getRole() == pyatspi.ROLE_ALERT:
                    labels = [child.name for child in descendants(node)
                              if child.getRole() == pyatspi.ROLE_LABEL and child.name]
                    if labels:
                        return max(labels, key=len)
        except Exception:  # the tree changes while the box opens
            pass
        time.sleep(0.2)
    fail("no message box opened")


def box_step(keys, what):
    """A step that opens a message box: Orca must say the box's whole text."""
    press(*keys)
    text = box_text()
    line = speech.expect(what + " (" + text + ")", re.escape(text))
    print("%-28s -> %s" % (" ".join(keys), line))
    return text


def row(address, summary, best=False, lost=0):
    """What a row of the result list says: its address, its summary in words, the replies it
    lost of three, and its mark, which no other row has."""
    if summary is None:
        words = "无应答"
    elif "/" in summary:
        words = "最优 %s 毫秒，平均 %s 毫秒，最差 %s 毫秒，方差 %s 毫秒" % tuple(summary.split("/"))
    else:
        words = summary
    if lost:
        words += "，丢包 %d 次，共 3 次" % lost
    spoken = re.escape(address + "，" + words)
    return spoken + ("，最佳服务器" if best else "(?!，最佳服务器)")


speech = Speech(LOG)
press()
speech.expect("the window's title as it opens", r"^Ostrovel frame")
speech.expect("the menu button, which has the focus", r"^主菜单 push button")

step(["Tab"], "the next button", r"^下一步 push button")
step(["space"], "the start button of the test page", r"^开始测试 push button")
step(["Tab", "Tab"], "the result list", r"^DNS服务器测试结果")
step(["Down"], "the first row, untested", row("114.114.114.114", "待测试"))

step(["shift+Tab", "shift+Tab"], "the start button again", r"^开始测试 push button")
step(["space"], "the end of the run", r"测试完成，最佳服务器 223\.5\.5\.5，平均 9\.034 毫秒")

# The first row is still the selected one: entering the list says it.
step(["Tab", "Tab"], "the list's current row", row("114.114.114.114", "21.304/23.118/25.902/1.953"))
step(["Down"], "the second row, which lost replies",
     row("114.114.115.115", "5.1/5.2/5.3/0.100", lost=2))
step(["Down"], "the best row", row("223.5.5.5", "8.112/9.034/10.457/0.961", best=True))
step(["End"], "the silent row", row("112.124.47.27", None))
step(["Home"], "the first row again", row("114.114.114.114", "21.304/23.118/25.902/1.953"))

press("Tab")
speech.expect("the interface box", r"^请选择当前网卡 combo box")
speech.expect("the chosen interface", r"^eth0:192\.0\.2\.10")
print("%-28s -> %s" % ("Tab", "请选择当前网卡 combo box, eth0:192.0.2.10"))
step(["Down"], "the interface chosen by Down", r"wlan0:198\.51\.100\.20")

step(["Tab", "Tab"], "the apply button", r"^进行设置 push button")
box_step(["space"], "the apply's confirmation")
box_step(["Return"], "the apply's success")
if not any(line.startswith("con mod 7d8e9f00-2222-4b3c-8d4e-6f7a8b9c0d1e ipv4.dns 223.5.5.5")
           for line in open(NMCLI_LOG)):
    fail("the apply did not reach nmcli: %s" % open(NMCLI_LOG).read())
step(["Return"], "the apply button after the box", r"^进行设置 push button")

step(["Tab"], "the menu button", r"^主菜单 push button")
step(["space"], "the menu's first entry, the undo", r"恢复自动获取DNS")
confirmation = box_step(["Return"], "the undo's confirmation")
if "wlan0" not in confirmation:
    fail("the undo's confirmation does not name the interface: " + confirmation)
box_step(["alt+y"], "the undo's success")
step(["Return"], "the menu button after the box", r"^主菜单 push button")

step(["Tab", "Tab"], "the update button", r"^更新DNS列表 push button")
box_step(["space"], "the failed download")
step(["Return"], "the update button after the box", r"^更新DNS列表 push button")
with open(os.path.join(WWW, "DNSList"), "w") as served:
    served.write("127.0.0.200\n127.0.0.201\n")
press("space")
wait_for("the two downloaded servers", lambda: result_rows() == 2)
step(["shift+Tab", "space"], "a run in which no server answered",
     r"测试完成，没有服务器应答，可能是本网络屏蔽了 ping")
step(["Tab", "Tab"], "the result list after it", r"^DNS服务器测试结果")
step(["End"], "a silent row, which is no best", row("127.0.0.201", None))

speech.read()
named = [line for line in speech.lines if CLASS_NAME.search(line)]
if named:
    fail("Orca spoke class names: %s" % named)
print("%d lines spoken, none a class name" % len(speech.lines))
