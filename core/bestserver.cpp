// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/bestserver.h"

namespace BestServer {
namespace {
bool better(const PingReading &candidate, const PingReading &current)
{
    if (candidate.answered() != current.answered())
        return candidate.answered();
    // Silent servers all count as 999 ms, whatever ping counted: the first of them stays.
    if (candidate.answered() && candidate.lost() != current.lost())
        return candidate.lost() < current.lost();
    return current.averageMs > candidate.averageMs;
}
} // namespace

int index(const QVector<PingReading> &readings)
{
    int best = 0;
    for (int i = 1; i < readings.size(); ++i) {
        if (better(readings.at(i), readings.at(best)))
            best = i;
    }
    return best;
}
} // namespace BestServer
