// SPDX-License-Identifier: GPL-3.0-or-later
// ConnectionUuid::fromListing on any bytes: the first line names the device, the rest is the
// listing. A chosen UUID is canonical and stands in the UUID column of a line of that device.
#include "core/connectionuuid.h"
#include "require.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    const int lineEnd = input.indexOf('\n');
    const QString device = QString::fromUtf8(lineEnd < 0 ? input : input.left(lineEnd));
    const QByteArray listing = lineEnd < 0 ? QByteArray() : input.mid(lineEnd + 1);

    const QString uuid = ConnectionUuid::fromListing(listing, device);
    if (uuid.isEmpty())
        return 0;

    static const QRegularExpression canonical(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    require(canonical.match(uuid).hasMatch(), "canonical UUID", uuid);
    // Columns are padded with any white space; the device is the last, the UUID the third from
    // the right, whatever the name before them holds.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    bool inUuidColumn = false;
    const QStringList lines = QString::fromUtf8(listing).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QStringList columns = line.split(blanks, Qt::SkipEmptyParts);
        if (columns.size() >= 4 && columns.constLast() == device
            && columns.at(columns.size() - 3) == uuid)
            inUuidColumn = true;
    }
    require(inUuidColumn, "the UUID column of a line of the device", uuid);
    return 0;
}
