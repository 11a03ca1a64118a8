// SPDX-License-Identifier: GPL-3.0-or-later
#include "processes.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

namespace Processes {
namespace {
// The fields of /proc/PID/stat after the command name, which may hold blanks itself.
QList<QByteArray> statFields(const QString &pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    // The file cannot be opened once the process is gone, so an empty list means that there is no
    // such process.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray stat = file.readAll();
    // For "12 (a b) S 7 ..." the text after the last ')' and its blank is "S 7 ...": field 0 is
    // the state, field 1 the parent's PID.
    return stat.mid(stat.lastIndexOf(')') + 2).split(' ');
}
} // namespace

QList<qint64> recorded(const QString &fakeDirectory)
{
    QFile file(fakeDirectory + QStringLiteral("/pids"));
    QList<qint64> result;
    if (!file.open(QIODevice::ReadOnly))
        return result;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        // The newline at the end of the file makes split() give an empty last entry.
        if (!line.isEmpty())
            result << line.toLongLong();
    }
    return result;
}

bool running(qint64 pid)
{
    const QList<QByteArray> fields = statFields(QString::number(pid));
    // Z is a process that has ended but was not yet reaped by its parent, X a dead one.
    return !fields.isEmpty() && fields.first() != "Z" && fields.first() != "X";
}

QList<qint64> childrenOf(qint64 parent)
{
    QList<qint64> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        // /proc also holds folders that are not processes, such as "sys"; their names fail the
        // conversion.
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        const QList<QByteArray> fields = isPid ? statFields(entry) : QList<QByteArray>();
        // A process may end between the listing and the read, which leaves no field 1 to look at.
        if (fields.size() > 1 && fields.at(1).toLongLong() == parent)
            children << pid;
    }
    return children;
}
} // namespace Processes
