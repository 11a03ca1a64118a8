// SPDX-License-Identifier: GPL-3.0-or-later
// DeviceConnection::fromLookup on any bytes: the first line names the device, the rest is the
// lookup's output. A UUID is canonical, stands on a GENERAL.CON-UUID line of its own, and comes
// only with the device's state; a VPN stands on a line of its own.
#include "core/deviceconnection.h"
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
    const QByteArray output = lineEnd < 0 ? QByteArray() : input.mid(lineEnd + 1);

    const DeviceConnection connection = DeviceConnection::fromLookup(output, device);
    const QStringList lines = QString::fromUtf8(output.constData()).split(QLatin1Char('\n'));
    if (connection.vpnOver) {
        require(!device.isEmpty(), "a VPN over a named device", device);
        require(!lines.filter(QRegularExpression(QStringLiteral("^vpn:"))).isEmpty(),
                "a line of a VPN", device);
    }
    if (connection.uuid.isEmpty())
        return 0;

    static const QRegularExpression canonical(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    require(canonical.match(connection.uuid).hasMatch(), "canonical UUID", connection.uuid);
    require(connection.manager != DeviceConnection::Manager::Unknown, "a UUID with a state",
            connection.uuid);
    require(lines.contains(QStringLiteral("GENERAL.CON-UUID:") + connection.uuid),
            "a GENERAL.CON-UUID line of its own", connection.uuid);
    return 0;
}
