// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PROCESSES_H
#define PROCESSES_H

#include <QList>
#include <QString>

// What the tests learn about processes from /proc.
namespace Processes {
// The PIDs a fake program wrote into `fakeDirectory`/pids (`echo $$ >> "$here/pids"`), one a line.
QList<qint64> recorded(const QString &fakeDirectory);
// Alive and not a zombie.
bool running(qint64 pid);
// The processes whose parent is `parent`.
QList<qint64> childrenOf(qint64 parent);
} // namespace Processes

#endif // PROCESSES_H
