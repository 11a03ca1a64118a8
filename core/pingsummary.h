// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PINGSUMMARY_H
#define PINGSUMMARY_H

#include <QByteArray>
#include <QString>
#include <QVector>

namespace PingSummary {
// Shown for a server whose output holds no reply-time statistics.
QString failureValue();

// "min/avg/max/mdev" from ping's statistics line, or the failure value.
QString fromOutput(const QByteArray &standardOutput);

// The average field of a summary; 0 when it is not a number or is out of a double's range.
double average(const QString &summary);

// Position of the lowest average among the servers that answered, those whose summary is not
// the failure value; among all of them when none answered. Ties go to the lower position. 0 for
// an empty list.
int bestIndex(const QVector<double> &averages, const QVector<QString> &summaries);
} // namespace PingSummary

#endif // PINGSUMMARY_H
