// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/serverlist.h"

#include <QHostAddress>
#include <QSet>

namespace ServerList {
namespace {
bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// The line without a carriage return at its end (a Windows line end) and without the blanks and
// tabs around it.
QString trimmed(const QString &line)
{
    int end = line.size();
    if (end > 0 && line.at(end - 1) == QLatin1Char('\r'))
        --end;
    while (end > 0 && isBlank(line.at(end - 1)))
        --end;
    int start = 0;
    while (start < end && isBlank(line.at(start)))
        ++start;
    return line.mid(start, end - start);
}

// As in hosts and resolv.conf files: a line that starts with # or ; says something to a reader.
bool isComment(const QString &written)
{
    return written.startsWith(QLatin1Char('#')) || written.startsWith(QLatin1Char(';'));
}

// Qt and ping also read "127.1", "1" and "0x7f.0.0.1", and "010" as octal: a list that means
// one server must name it the one way everybody reads alike.
bool isDottedQuad(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString &part : parts) {
        if (part.isEmpty() || part.size() > 3
            || (part.size() > 1 && part.at(0) == QLatin1Char('0')))
            return false;
        for (const QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        if (part.toInt() > 255)
            return false;
    }
    return true;
}

QString ipv6Address(const QString &text)
{
    for (const QChar c : text) {
        const bool allowed = (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('F')) || c == QLatin1Char(':')
            || c == QLatin1Char('.');
        if (!allowed)
            return {};
    }
    // An embedded IPv4 address ("::ffff:192.0.2.1") follows the same rule as a plain one.
    const int lastColon = text.lastIndexOf(QLatin1Char(':'));
    const QString tail = text.mid(lastColon + 1);
    if (tail.contains(QLatin1Char('.')) && !isDottedQuad(tail))
        return {};
    const QHostAddress address(text);
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return {};
    return address.toString();
}
} // namespace

QString addressOf(const QString &line)
{
    const QString text = trimmed(line);
    if (text.contains(QLatin1Char(':')))
        return ipv6Address(text);
    return isDottedQuad(text) ? text : QString();
}

Contents fromBody(const QByteArray &body)
{
    const int end = body.indexOf('\0');
    const QString text = QString::fromUtf8(end < 0 ? body : body.left(end));

    Contents contents;
    QSet<QString> seen;
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::KeepEmptyParts)) {
        const QString written = trimmed(line);
        if (written.isEmpty() || isComment(written))
            continue;
        // A # after an address starts a comment as well.
        const QString address = addressOf(written.left(written.indexOf(QLatin1Char('#'))));
        if (address.isEmpty()) {
            if (contents.leftOut++ == 0)
                contents.firstLeftOut = written;
            continue;
        }
        if (!seen.contains(address)) {
            seen.insert(address);
            contents.entries << address;
        }
    }
    return contents;
}
} // namespace ServerList
