// SPDX-License-Identifier: GPL-3.0-or-later
// ServerList::fromBody on any bytes: no entry is empty, none occurs twice, none holds a line feed
// or a NUL.
#include "require.h"
#include "window/serverlist.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), int(size));
    const QStringList entries = ServerList::fromBody(body);

    QSet<QString> seen;
    for (const QString &entry : entries) {
        require(!entry.isEmpty(), "no empty entry", entry);
        require(!entry.contains(QLatin1Char('\n')), "no line feed", entry);
        require(!entry.contains(QChar(0)), "no NUL", entry);
        require(!seen.contains(entry), "no repeated entry", entry);
        seen.insert(entry);
    }
    return 0;
}
