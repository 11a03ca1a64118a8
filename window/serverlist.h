// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SERVERLIST_H
#define SERVERLIST_H

#include <QByteArray>
#include <QStringList>

namespace ServerList {
// The servers of a list server's answer: UTF-8 text up to the first NUL, one address a line,
// each line exactly as it stands (carriage returns and blanks included); repeated and empty lines
// are dropped, the first occurrences keep their order.
QStringList fromBody(const QByteArray &body);
} // namespace ServerList

#endif // SERVERLIST_H
