// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/resulttext.h"

#include "core/texts.h"

namespace ResultText {
// Adds lost and sent counts to the summary only when reply times exist and at least one reply is
// missing.
QString of(const PingReading &reading)
{
    if (!reading.answered() || reading.lost() == 0)
        return reading.summary;
    return Texts::tr("%1 丢包 %2/%3")
        .arg(reading.summary, QString::number(reading.lost()), QString::number(reading.sent));
}
} // namespace ResultText
