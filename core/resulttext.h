// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef RESULTTEXT_H
#define RESULTTEXT_H

#include "core/pingreading.h"

#include <QString>

namespace ResultText {
// What the result column shows for a server's reading: its summary, and after it the replies it
// lost of those sent where it lost some, "8.112/9.034/10.457/0.961 丢包 1/3". A server that never
// answered shows the failure value alone, which already says so.
QString of(const PingReading &reading);
} // namespace ResultText

#endif // RESULTTEXT_H
