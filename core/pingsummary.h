// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PINGSUMMARY_H
#define PINGSUMMARY_H

#include <QByteArray>
#include <QString>

namespace PingSummary {
// Shown for a server whose output holds no reply-time statistics.
QString failureValue();

// "min/avg/max/mdev" from ping's statistics line, or the failure value.
QString fromOutput(const QByteArray &standardOutput);

// The average field of a summary; 0 when it is not a number or is out of a double's range.
double average(const QString &summary);
} // namespace PingSummary

#endif // PINGSUMMARY_H
