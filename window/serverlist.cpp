// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/serverlist.h"

namespace ServerList {
QStringList fromBody(const QByteArray &body)
{
    // This is -1 when no NUL is present, and the whole body is then decoded.
    const int end = body.indexOf('\0');
    const QString text = QString::fromUtf8(end < 0 ? body : body.left(end));
    QStringList entries = text.split(QLatin1Char('\n'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    entries.removeDuplicates();
    // A body ending in a newline yields an empty last entry.
    entries.removeAll(QString());
    return entries;
}
} // namespace ServerList
