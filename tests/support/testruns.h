// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TESTRUNS_H
#define TESTRUNS_H

#include <QString>
#include <QStringList>

class MainWindowProbe;

// What the tests of a run share.

// The built-in server list, written out here so that the tests check the program's own copy.
// Public servers: a test that runs over them puts a fake ping first on PATH.
QStringList builtInServers();
// The arguments the program gives ping for one server.
QStringList pingArguments(const QString &address);
// Presses start and waits until the run has ended; false when it does not end in time.
bool runToEnd(MainWindowProbe &probe, int timeoutMs = 30000);
// The result text of each row, top to bottom.
QStringList rowTexts(const MainWindowProbe &probe);

#endif // TESTRUNS_H
