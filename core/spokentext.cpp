// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/spokentext.h"

#include "core/texts.h"

namespace SpokenText {
namespace {
// The four reply times with their unit, or the summary as it stands where one is no number.
QString times(const PingReading &reading)
{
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
} // namespace

QString reading(const PingReading &reading)
{
    if (!reading.answered())
        return Texts::tr("无应答");
    if (reading.lost() == 0)
        return times(reading);
    return Texts::tr("%1，丢包 %2 次，共 %3 次")
        .arg(times(reading), QString::number(reading.lost()), QString::number(reading.sent));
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
        return Texts::tr("测试完成，没有服务器应答，可能是本网络屏蔽了 ping");
    return Texts::tr("测试完成，最佳服务器 %1，平均 %2 毫秒").arg(bestAddress, best.times.at(1));
}
} // namespace SpokenText
