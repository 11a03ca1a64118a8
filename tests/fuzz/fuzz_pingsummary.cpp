// SPDX-License-Identifier: GPL-3.0-or-later
// PingSummary::fromOutput on any bytes: the summary is the failure value or four numbers, each of
// digits around one decimal point, joined by "/"; its average reads as a finite number. The
// reading of the same bytes holds that summary, its four times and its average, counts that are
// never negative, and no more replies lost than requests sent.
#include "core/pingreading.h"
#include "core/pingsummary.h"
#include "require.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdint>

namespace {

// \d*\.\d* with ASCII digits, as the statistics line writes them.
bool isNumber(const QString &field)
{
    int points = 0;
    for (const QChar c : field) {
        if (c == QLatin1Char('.'))
            ++points;
        else if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return points == 1;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A real copy, terminated like the bytes that QProcess hands over.
    const QByteArray output(reinterpret_cast<const char *>(data), int(size));
    const QString summary = PingSummary::fromOutput(output);

    if (summary != PingSummary::failureValue()) {
        const QStringList fields = summary.split(QLatin1Char('/'));
        require(fields.size() == 4, "four fields", summary);
        for (const QString &field : fields)
            require(isNumber(field), "each field is digits around one point", summary);
    }
    require(std::isfinite(PingSummary::average(summary)), "finite average", summary);

    const PingReading reading = PingReading::fromOutput(output);
    require(reading.summary == summary, "the reading's summary", reading.summary);
    require(reading.times.join(QLatin1Char('/')) == (reading.answered() ? summary : QString()),
            "the reading's times", summary);
    require(reading.averageMs == PingSummary::average(summary), "the reading's average", summary);
    require(reading.sent >= 0 && reading.received >= 0, "counts", summary);
    require(reading.lost() >= 0 && reading.lost() <= reading.sent, "lost replies", summary);
    return 0;
}
