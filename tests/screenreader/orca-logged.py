#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs the machine's Orca screen reader with every line it would speak written to a log, and
nothing spoken aloud. Arguments: the log file and a folder for Orca's settings.

The same as `orca --debug-file LOG -u FOLDER --disable braille`, but: the log is written line by
line (Orca's own is block-buffered, so a line can come late); no speech server is started
(speech-dispatcher wants an audio device and would outlive the test); sounds and key echo are off;
and the check that refuses to start while any process named orca runs is skipped, so that the
machine's own screen reader changes nothing here."""
import sys

# Orca finds no speech server and says everything into its log only.
sys.modules["speechd"] = None

from orca import debug  # noqa: E402

log, settings_folder = sys.argv[1], sys.argv[2]
sys.argv = [sys.argv[0]]
debug.debugLevel = debug.LEVEL_INFO
debug.eventDebugLevel = debug.LEVEL_OFF
debug.debugFile = open(log, "w", buffering=1, encoding="utf-8")

from orca import orca  # noqa: E402

manager = orca.getSettingsManager()
manager.activate(settings_folder, {"enableBraille": False, "enableSound": False,
                                   "enableKeyEcho": False})
sys.path.insert(0, manager.getPrefsDir())
sys.exit(orca.main())
