// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CHANGEKEEPER_H
#define CHANGEKEEPER_H

// The keeper: a process of the program's own that finishes a change of a profile when the
// program ends in the middle of it. Qt ends the program at once when its display goes away (its
// X platform calls exit(1) from the event loop, its Wayland platform _exit(1)), and a process
// killed with SIGKILL runs nothing either, while the step it started goes on without it: the
// profile would be changed and never reactivated. The keeper is made before anything else and
// holds nothing of the display; the program tells it which profile a change is for and which
// step runs (a ChangeWatcher). Should the program end before the change's last step has ended,
// the keeper waits for the step that was running (and kills it at its time limit, as the program
// would have), then reactivates the profile, so that what is in effect is what the profile holds,
// whether or not the modification went through, and writes a debug line on how that ended.
// SIGTERM, SIGHUP and SIGINT do not end it; otherwise it ends with the program.
namespace ChangeKeeper {
// Forks the keeper while the process is still one thread: main calls it first. From then on it
// hears every change of a profile this process makes. Where no keeper can be made, the program
// runs without one.
void start(int &argc, char **argv);
} // namespace ChangeKeeper

#endif // CHANGEKEEPER_H
