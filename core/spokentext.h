// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SPOKENTEXT_H
#define SPOKENTEXT_H

#include "core/pingreading.h"

#include <QString>

#include <optional>

// What a screen reader says for the results: a reading in words, with its unit, where the list
// shows four numbers joined by slashes.
namespace SpokenText {
// "最优 8.1 毫秒，平均 9.0 毫秒，最差 10.4 毫秒，方差 0.9 毫秒", and "，丢包 1 次，共 3 次" after
// it where replies were lost; "无应答" when no reply came back.
QString reading(const PingReading &reading);
// One row of the result list: its address, what its ping gave or, on a row not measured yet, the
// text it shows as it stands (such as "待测试"), and, on the best row, that it is the best.
QString row(const QString &address, const QString &shown, const std::optional<PingReading> &reading,
            bool best);
// The end of a run: the best server and its average, or that no server answered and that ping
// may be blocked on this network.
QString runEnd(const QString &bestAddress, const PingReading &best);
} // namespace SpokenText

#endif // SPOKENTEXT_H
