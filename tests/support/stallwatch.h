// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef STALLWATCH_H
#define STALLWATCH_H

#include <QElapsedTimer>
#include <QTimer>

// The longest time the event loop stood still while the watch lives: a timer ticks every 10 ms,
// and the watch keeps the longest gap between two ticks.
class StallWatch
{
public:
    StallWatch();

    qint64 longestMs() const { return longest; }

private:
    QTimer ticks;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
};

#endif // STALLWATCH_H
