// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TESTRUNS_H
#define TESTRUNS_H

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class MainWindow;
class MultiListItem;
class QWidget;

// What the tests of a run share.

// The built-in server list, written out here so that the tests check the program's own copy.
// Public servers: a test that runs over them puts a fake ping first on PATH.
QStringList builtInServers();
// The arguments the program gives ping for one server.
QStringList pingArguments(const QString &address);
// 127.0.0.1 to 127.0.0.COUNT: servers that the real ping may reach.
QStringList loopbackServers(int count);
// What ping prints for three echo requests, `replies` of them answered, whose reply times are
// `summary` (min/avg/max/mdev); for the failure value, that none was answered.
QByteArray pingOutput(const QString &summary, int replies = 3);

// Presses start and waits until the run has ended; false when it does not end in time.
bool runToEnd(MainWindow &window, int timeoutMs = 30000);

// The rows of the result list as the window shows them, top to bottom.
QList<MultiListItem *> rowsOf(const QWidget &window);
// The result text of each row.
QStringList rowTexts(const QWidget &window);
// Each row as "address|result".
QStringList rowLines(const QWidget &window);
// The address of each row.
QStringList rowAddresses(const QWidget &window);
// The lines of rowLines() while each of `servers` waits for its test.
QStringList untestedLines(const QStringList &servers);
// The address of the one best row; empty when there is none.
QString bestAddress(const QWidget &window);
// The rows shown in the best server's colour.
QList<int> bestRows(const QWidget &window);

#endif // TESTRUNS_H
