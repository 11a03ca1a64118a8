// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/spokentext.h"

#include "core/pingsummary.h"

#include <QCoreApplication>
#include <QStringList>

namespace {
QString tr(const char *text)
{
    return QCoreApplication::translate("MainWindow", text);
}

// The four fields of a summary, or none when it is not one.
QStringList fieldsOf(const QString &summary)
{
    const QStringList fields = summary.split(QLatin1Char('/'));
    if (fields.size() != 4)
        return {};
    for (const QString &field : fields) {
        bool number = false;
        field.toDouble(&number);
        if (!number)
            return {};
    }
    return fields;
}
} // namespace

namespace SpokenText {
QString summary(const QString &summary)
{
    if (summary == PingSummary::failureValue())
        return tr("无应答");
    const QStringList fields = fieldsOf(summary);
    if (fields.isEmpty())
        return summary;
    return tr("最优 %1 毫秒，平均 %2 毫秒，最差 %3 毫秒，方差 %4 毫秒")
        .arg(fields.at(0), fields.at(1), fields.at(2), fields.at(3));
}

QString row(const QString &address, const QString &summary, bool best)
{
    const QString text = tr("%1，%2").arg(address, SpokenText::summary(summary));
    return best ? tr("%1，最佳服务器").arg(text) : text;
}

QString runEnd(const QString &bestAddress, const QString &bestSummary)
{
    // The best server is a silent one only when none answered.
    if (bestSummary == PingSummary::failureValue())
        return tr("测试完成，没有服务器应答");
    return tr("测试完成，最佳服务器 %1，平均 %2 毫秒")
        .arg(bestAddress, bestSummary.section(QLatin1Char('/'), 1, 1));
}
} // namespace SpokenText
