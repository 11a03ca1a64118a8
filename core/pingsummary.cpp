// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/pingsummary.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>

namespace PingSummary {
QString failureValue()
{
    return QStringLiteral("000/999/999/0");
}

QString fromOutput(const QByteArray &standardOutput)
{
    QTextStream stream(standardOutput, QIODevice::ReadOnly);
    const QString text = stream.readAll();

    // "rtt min/avg/max/mdev = 10.123/11.456/12.789/0.987 ms": four numbers and the blank before
    // the unit.
    static const QRegularExpression statistics(
        QStringLiteral("\\d*\\.\\d*/\\d*\\.\\d*/\\d*\\.\\d*/\\d*\\.\\d* "));
    const QString summary = statistics.match(text).captured(0).trimmed();
    return summary.isEmpty() ? failureValue() : summary;
}

double average(const QString &summary)
{
    // toDouble gives infinity, not 0, for a number too large for a double.
    bool converted = false;
    const double value = summary.split(QLatin1Char('/')).value(1).toDouble(&converted);
    return converted ? value : 0;
}
} // namespace PingSummary
