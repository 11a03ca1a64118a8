// SPDX-License-Identifier: GPL-3.0-or-later
#include "stallwatch.h"

// Keeps the largest gap between timer ticks; the first gap counts from the clock's start.
StallWatch::StallWatch()
{
    clock.start();
    QObject::connect(&ticks, &QTimer::timeout, &ticks, [this] {
        const qint64 now = clock.elapsed();
        longest = qMax(longest, now - last);
        last = now;
    });
    ticks.start(10);
}
