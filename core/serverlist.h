// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SERVERLIST_H
#define SERVERLIST_H

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

namespace ServerList {
struct Contents
{
    // The addresses, each once, in the order they first occur.
    QStringList entries;
    // Lines that hold something other than an address, and the first of them.
    int leftOut = 0;
    QString firstLeftOut;
};

// The address a line holds once its line end and the blanks and tabs around it are gone, in the
// form the list keeps: IPv4 in dotted decimal (four numbers 0 to 255, no leading zeros), IPv6 as
// Qt prints it (lower case, zeros compressed), so that one server is one entry however it was
// written. Empty for anything else, such as a host name, a short form like "127.1", an octal
// part, a scope id ("%eth0") or a trailing comment.
QString addressOf(const QString &line);

// A list server's answer: UTF-8 text up to the first NUL, one address a line. Empty lines and
// comments (a line that starts with # or ;, and a # after an address with what follows it) are
// dropped, other lines without an address are counted and left out, and repeated addresses are
// dropped.
Contents fromBody(const QByteArray &body);

// Reads an answer as fromBody does, in the pieces it arrives in: each whole line is read as soon
// as it has come, so that the end of a long answer leaves little to do.
class Reader
{
public:
    void add(const QByteArray &piece);
    // What the whole answer holds, with its last line; the reader starts afresh.
    Contents finish();

private:
    void readLines(const char *data, int size);

    QByteArray unended; // the start of a line whose end has not come yet
    bool atStart = true;
    bool atNul = false;
    Contents contents;
    // Each entry's IPv4 address as a number, -1 for IPv6: repeats of IPv4 addresses are
    // dropped at the end, IPv6 ones (rare in a list) as they come.
    QVector<qint64> ipv4Of;
    QSet<QString> seenIpv6;
};
} // namespace ServerList

#endif // SERVERLIST_H
