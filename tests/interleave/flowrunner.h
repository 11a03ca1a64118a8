// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef FLOWRUNNER_H
#define FLOWRUNNER_H

#include <QSet>
#include <QString>
#include <QStringList>

// Runs one sequence of FlowSteps against a fresh MainWindow and a world of its own: a fake ping
// and a fake nmcli first on PATH, and the list server on 127.0.0.1:8080. The invariants the user
// relies on are checked on every turn of the event loop, on every start of a child process and
// on every message box; the window is closed at the end and must leave no process behind.
namespace FlowRunner {
struct Outcome
{
    QString failure; // empty when every invariant held
    int stepsRun = 0;
    QSet<QString> states; // the abstract states of the flows that were reached
};

Outcome run(const QStringList &steps);

// The time limits the window runs with here, short enough for a sequence to take seconds.
void shortenTimeLimits();
} // namespace FlowRunner

#endif // FLOWRUNNER_H
