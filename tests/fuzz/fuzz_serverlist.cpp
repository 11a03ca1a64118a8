// SPDX-License-Identifier: GPL-3.0-or-later
// ServerList::fromBody on any bytes: every entry is an IPv4 or IPv6 address without a scope, in
// the very form Qt prints it, none occurs twice, and the lines left out are counted, the first
// kept without its line end and surrounding blanks, and never a comment line. The list read again
// from its own entries is the same list, with nothing left out. Read in two pieces, split where
// the input's first byte says, the answer gives the same.
#include "core/serverlist.h"
#include "require.h"

#include <QByteArray>
#include <QHostAddress>
#include <QSet>
#include <QString>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), int(size));
    const ServerList::Contents contents = ServerList::fromBody(body);

    QSet<QString> seen;
    for (const QString &entry : contents.entries) {
        const QHostAddress address(entry);
        require(address.protocol() == QAbstractSocket::IPv4Protocol
                    || address.protocol() == QAbstractSocket::IPv6Protocol,
                "an IP address", entry);
        require(address.scopeId().isEmpty(), "no scope id", entry);
        require(address.toString() == entry, "written as Qt prints it", entry);
        require(!seen.contains(entry), "no repeated entry", entry);
        seen.insert(entry);
    }

    const int end = body.indexOf('\0');
    const int lines = body.left(end < 0 ? body.size() : end).count('\n') + 1;
    require(contents.leftOut >= 0 && contents.entries.size() + contents.leftOut <= lines,
            "no more entries and lines left out than lines", QString::number(contents.leftOut));
    require((contents.leftOut == 0) == contents.firstLeftOut.isEmpty(),
            "a first line left out exactly when some are", contents.firstLeftOut);
    const QString first = contents.firstLeftOut;
    require(!first.contains(QLatin1Char('\n')) && !first.contains(QChar(0)),
            "the first line left out is one line", first);
    require(first.isEmpty()
                || (!first.startsWith(QLatin1Char(' ')) && !first.startsWith(QLatin1Char('\t'))
                    && !first.endsWith(QLatin1Char(' ')) && !first.endsWith(QLatin1Char('\t'))),
            "the first line left out has no blanks around it", first);
    require(ServerList::addressOf(first).isEmpty(), "the first line left out is no address", first);
    require(!first.startsWith(QLatin1Char('#')) && !first.startsWith(QLatin1Char(';')),
            "a comment line is never left out", first);

    ServerList::Reader reader;
    const int split = body.isEmpty() ? 0 : int(uchar(body.at(0))) % (body.size() + 1);
    reader.add(body.left(split));
    reader.add(body.mid(split));
    const ServerList::Contents pieces = reader.finish();
    require(pieces.entries == contents.entries && pieces.leftOut == contents.leftOut
                && pieces.firstLeftOut == contents.firstLeftOut,
            "read in two pieces, the same", QString::number(split));

    const ServerList::Contents again
        = ServerList::fromBody(contents.entries.join(QLatin1Char('\n')).toUtf8());
    require(again.entries == contents.entries && again.leftOut == 0, "read again, the same list",
            contents.entries.join(QLatin1Char(' ')));
    return 0;
}
