// SPDX-License-Identifier: GPL-3.0-or-later
// ConnectionUuid::fromListing on any bytes: the first line names the device, the rest is the
// listing. A chosen UUID matches the UUID shape and stands as a word on a line of that device.
#include "require.h"
#include "window/connectionuuid.h"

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

    static const QRegularExpression shape(QStringLiteral("^([a-z0-9]+-){4}[a-z0-9]+$"));
    require(shape.match(uuid).hasMatch(), "UUID shape", uuid);
    // The device is the line's last column (columns are padded with any white space); the UUID is
    // one of its words between single blanks.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    bool onDeviceLine = false;
    const QStringList lines = QString::fromUtf8(listing).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QStringList columns = line.split(blanks, Qt::SkipEmptyParts);
        if (!columns.isEmpty() && columns.constLast() == device
            && line.split(QLatin1Char(' ')).contains(uuid))
            onDeviceLine = true;
    }
    require(onDeviceLine, "a word of a line of the device", uuid);
    return 0;
}
