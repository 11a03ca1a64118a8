// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/serverlist.h"

#include <QHostAddress>

#include <algorithm>
#include <utility>

namespace ServerList {
namespace {
bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

struct Span
{
    int from;
    int to;
};

// The line chars[from, to) without a carriage return at its end (a Windows line end) and without
// the blanks and tabs around it.
Span trimmed(const QChar *chars, int from, int to)
{
    if (to > from && chars[to - 1] == QLatin1Char('\r'))
        --to;
    while (to > from && isBlank(chars[to - 1]))
        --to;
    while (from < to && isBlank(chars[from]))
        ++from;
    return { from, to };
}

QString trimmed(const QString &line)
{
    const Span span = trimmed(line.constData(), 0, line.size());
    return line.mid(span.from, span.to - span.from);
}

// As in hosts and resolv.conf files: a line that starts with # or ; says something to a reader.
bool startsComment(QChar first)
{
    return first == QLatin1Char('#') || first == QLatin1Char(';');
}

// Qt and ping also read "127.1", "1" and "0x7f.0.0.1", and "010" as octal: a list that means
// one server must name it the one way everybody reads alike. Gives the address as a number, so
// that a long list finds its repeats without a string for each.
bool dottedQuad(const QChar *begin, const QChar *end, quint32 *value)
{
    quint32 address = 0;
    const QChar *c = begin;
    for (int part = 0; part < 4; ++part) {
        if (part > 0 && (c == end || (c++)->unicode() != '.'))
            return false;
        const QChar *digits = c;
        uint number = 0;
        for (; c != end && c - digits < 3; ++c) {
            const uint digit = c->unicode() - uint('0');
            if (digit > 9)
                break;
            number = number * 10 + digit;
        }
        if (c == digits || number > 255 || (c - digits > 1 && digits->unicode() == '0'))
            return false;
        address = address << 8 | number;
    }
    if (c != end)
        return false;
    *value = address;
    return true;
}

bool isDottedQuad(const QString &text)
{
    quint32 value;
    return dottedQuad(text.constBegin(), text.constEnd(), &value);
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

// True the first time `value` is seen.
template<typename T> bool firstTime(QSet<T> &seen, const T &value)
{
    const int before = seen.size();
    seen.insert(value);
    return seen.size() > before;
}

// `entries` without the later occurrences of an IPv4 address, found by `ipv4Of`, each entry's
// address as a number (-1 for none). Sorted once, the numbers show whether there are repeats at
// all, far more cheaply than a set that takes each of 60 000 addresses in turn.
QStringList withoutRepeats(const QStringList &entries, const QVector<qint64> &ipv4Of)
{
    QVector<qint64> sorted = ipv4Of;
    std::sort(sorted.begin(), sorted.end());
    QSet<qint64> repeated;
    for (int i = 1; i < sorted.size(); ++i) {
        if (sorted.at(i) >= 0 && sorted.at(i) == sorted.at(i - 1))
            repeated.insert(sorted.at(i));
    }
    if (repeated.isEmpty())
        return entries;
    QStringList kept;
    QSet<qint64> seen;
    for (int i = 0; i < entries.size(); ++i) {
        if (!repeated.contains(ipv4Of.at(i)) || firstTime(seen, ipv4Of.at(i)))
            kept << entries.at(i);
    }
    return kept;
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
    Reader reader;
    reader.add(body);
    return reader.finish();
}

void Reader::add(const QByteArray &piece)
{
    if (atNul)
        return;
    int size = piece.indexOf('\0');
    atNul = size >= 0;
    if (!atNul)
        size = piece.size();
    // A line feed never stands inside a character of UTF-8: the lines up to the last one can be
    // decoded on their own.
    const int linesEnd = size > 0 ? piece.lastIndexOf('\n', size - 1) + 1 : 0;
    if (linesEnd == 0) {
        unended.append(piece.constData(), size);
        return;
    }
    if (unended.isEmpty()) {
        readLines(piece.constData(), linesEnd);
    } else {
        unended.append(piece.constData(), linesEnd);
        readLines(unended.constData(), unended.size());
    }
    unended = QByteArray(piece.constData() + linesEnd, size - linesEnd);
}

Contents Reader::finish()
{
    readLines(unended.constData(), unended.size());
    Contents all = std::exchange(contents, {});
    all.entries = withoutRepeats(all.entries, ipv4Of);
    *this = Reader();
    return all;
}

void Reader::readLines(const char *data, int size)
{
    // QString::fromUtf8 drops a byte order mark at the start of a text only: later lines keep
    // theirs, as they would in the whole answer decoded at once.
    QString text;
    static const char byteOrderMark[] = "\xef\xbb\xbf";
    while (!atStart && size >= 3 && qstrncmp(data, byteOrderMark, 3) == 0) {
        text += QChar(0xfeff);
        data += 3;
        size -= 3;
    }
    atStart = false;
    text += QString::fromUtf8(data, size);

    // A list can hold some 60 000 lines: each is looked at where it stands, and only an entry
    // becomes a string of its own.
    const QChar *const chars = text.constData();
    for (int lineStart = 0; lineStart <= text.size();) {
        int lineEnd = text.indexOf(QLatin1Char('\n'), lineStart);
        if (lineEnd < 0)
            lineEnd = text.size();
        const auto [from, to] = trimmed(chars, lineStart, lineEnd);
        lineStart = lineEnd + 1;
        if (from == to || startsComment(chars[from]))
            continue;

        quint32 ipv4 = 0;
        bool ipv6 = false;
        QString address;
        if (dottedQuad(chars + from, chars + to, &ipv4)) {
            address = text.mid(from, to - from);
        } else {
            const QString written = text.mid(from, to - from);
            // A # after an address starts a comment as well.
            address = addressOf(written.left(written.indexOf(QLatin1Char('#'))));
            if (address.isEmpty()) {
                if (contents.leftOut++ == 0)
                    contents.firstLeftOut = written;
                continue;
            }
            ipv6 = address.contains(QLatin1Char(':'));
            if (!ipv6)
                dottedQuad(address.constBegin(), address.constEnd(), &ipv4);
        }
        if (ipv6 && !firstTime(seenIpv6, address))
            continue;
        contents.entries << address;
        ipv4Of << (ipv6 ? -1 : qint64(ipv4));
    }
}
} // namespace ServerList
