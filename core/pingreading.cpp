// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/pingreading.h"

#include <QRegularExpression>

PingReading PingReading::fromOutput(const QByteArray &standardOutput)
{
    PingReading reading;
    reading.summary = PingSummary::fromOutput(standardOutput);
    if (reading.summary != PingSummary::failureValue())
        reading.times = reading.summary.split(QLatin1Char('/'));
    reading.averageMs = PingSummary::average(reading.summary);

    // iputils: "3 packets transmitted, 2 received, 33.3333% packet loss"; BusyBox writes
    // "2 packets received". The words are ASCII in every encoding ping may write.
    static const QRegularExpression counts(
        QStringLiteral("(\\d+) packets transmitted, (\\d+) (?:packets )?received"));
    const QRegularExpressionMatch match = counts.match(QString::fromLatin1(standardOutput));
    bool sentRead = false;
    bool receivedRead = false;
    const int sent = match.captured(1).toInt(&sentRead);
    const int received = match.captured(2).toInt(&receivedRead);
    if (sentRead && receivedRead) {
        reading.sent = sent;
        reading.received = received;
    }
    return reading;
}
