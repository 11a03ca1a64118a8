// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SPOKENTEXT_H
#define SPOKENTEXT_H

#include <QString>

// What a screen reader says for the results: a summary in words, with its unit, where the list
// shows four numbers joined by slashes.
namespace SpokenText {
// "最优 8.1 毫秒，平均 9.0 毫秒，最差 10.4 毫秒，方差 0.9 毫秒"; "无应答" for the failure value;
// any other text (such as "待测试") as it stands.
QString summary(const QString &summary);
// One row of the result list: its address, its summary and, on the best row, that it is the best.
QString row(const QString &address, const QString &summary, bool best);
// The end of a run: the best server and its average, or that no server answered.
QString runEnd(const QString &bestAddress, const QString &bestSummary);
} // namespace SpokenText

#endif // SPOKENTEXT_H
