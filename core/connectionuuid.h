// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CONNECTIONUUID_H
#define CONNECTIONUUID_H

#include <QByteArray>
#include <QString>

namespace ConnectionUuid {
// The UUID of the profile that `nmcli con show` lists as active on `device`, or an empty string.
// Only lines whose last column (DEVICE) is the device itself count: a line of veth0 or eth0.100
// also contains "eth0". Of those, the first whose UUID column holds a canonical lower-case UUID
// (8-4-4-4-12 hexadecimal digits) wins; nothing else on the line, the name least of all, counts.
QString fromListing(const QByteArray &listing, const QString &device);
} // namespace ConnectionUuid

#endif // CONNECTIONUUID_H
