// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef BESTSERVER_H
#define BESTSERVER_H

#include "core/pingreading.h"

#include <QVector>

namespace BestServer {
// Position of the best server of a run, by its readings in list order. Only a server that
// answered can be the best, and of those one that lost fewer replies comes first: a lost reply is
// a name lookup left waiting for its retry, seconds, far longer than any reply time. Among equal
// losses the lowest average wins, and ties go to the lower position. When none answered, the
// first server; 0 for an empty list.
int index(const QVector<PingReading> &readings);
} // namespace BestServer

#endif // BESTSERVER_H
