// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/connectionuuid.h"

#include <QRegularExpression>
#include <QStringList>

namespace ConnectionUuid {
QString fromListing(const QByteArray &listing, const QString &device)
{
    if (device.isEmpty())
        return {};

    // nmcli pads its columns with blanks. NAME, the first, may hold blanks of its own, so the
    // columns are counted from the right: DEVICE, TYPE, UUID; none of these holds a blank.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    static const QRegularExpression canonical(QRegularExpression::anchoredPattern(
        QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")));
    // Everything up to the first NUL byte.
    const QString text = QString::fromUtf8(listing.constData());
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QStringList columns = line.split(blanks, Qt::SkipEmptyParts);
        if (columns.size() < 4 || columns.constLast() != device)
            continue;
        const QString &uuid = columns.at(columns.size() - 3);
        if (canonical.match(uuid).hasMatch())
            return uuid;
    }
    return {};
}
} // namespace ConnectionUuid
