// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/connectionuuid.h"

#include <QRegularExpression>
#include <QStringList>

namespace ConnectionUuid {
namespace {
QString lastColumn(const QString &line)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList columns = line.split(blanks, Qt::SkipEmptyParts);
    return columns.isEmpty() ? QString() : columns.constLast();
}
} // namespace

QString fromListing(const QByteArray &listing, const QString &device)
{
    if (device.isEmpty())
        return {};

    // Everything up to the first NUL byte.
    const QString text = QString::fromUtf8(listing.constData());
    QStringList deviceLines;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (lastColumn(line) == device)
            deviceLines << line;
    }

    // Words are separated by single blanks only, so a word that runs across a line break is one
    // word, and never UUID-shaped.
    QStringList words = deviceLines.join(QLatin1Char('\n')).split(QLatin1Char(' '));
    words.removeDuplicates();
    static const QRegularExpression uuid(
        QRegularExpression::anchoredPattern(QStringLiteral("([a-z0-9]+-){4}[a-z0-9]+")));
    for (const QString &word : qAsConst(words)) {
        if (uuid.match(word).hasMatch())
            return word;
    }
    return {};
}
} // namespace ConnectionUuid
