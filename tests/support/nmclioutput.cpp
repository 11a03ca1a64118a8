// SPDX-License-Identifier: GPL-3.0-or-later
#include "nmclioutput.h"

#include <QProcess>

// Runs the nmcli that PATH gives and blocks for up to ten seconds; a failed start, a timeout or a
// non-zero exit code gives the failure text.
QString nmcliOutput(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("nmcli"), arguments);
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        return QStringLiteral("nmcli failed: ") + QString::fromLocal8Bit(process.readAll());
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}
