// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/spokentext.h"

#include "core/texts.h"

namespace SpokenText {
QString reading(const PingReading &reading)
{
    if (!reading.answered())
        return Texts::tr("无应答");
    const QStringList &times = reading.times;
    // A lone point, which the statistics pattern takes but no ping writes, is no number to say.
    for (const QString &time : times) {
        bool number = false;
        time.toDouble(&number);
        if (!number)
            return reading.summary;
    }
    return Texts::tr("最优 %1 毫秒，平均 %2 毫秒，最差 %3 毫秒，方差 %4 毫秒")
        .arg(times.at(0), times.at(1), times.at(2), times.at(3));
}

QString row(const QString &address, const QString &shown, const std::optional<PingReading> &reading,
            bool best)
{
    const QString text
        = Texts::tr("%1，%2").arg(address, reading ? SpokenText::reading(*reading) : shown);
    return best ? Texts::tr("%1，最佳服务器").arg(text) : text;
}

QString runEnd(const QString &bestAddress, const PingReading &best)
{
    // The best server is a silent one only when none answered.
    if (!best.answered())
        return Texts::tr("测试完成，没有服务器应答");
    return Texts::tr("测试完成，最佳服务器 %1，平均 %2 毫秒").arg(bestAddress, best.times.at(1));
}
} // namespace SpokenText
