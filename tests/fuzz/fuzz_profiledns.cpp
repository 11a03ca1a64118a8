// SPDX-License-Identifier: GPL-3.0-or-later
// ProfileDns::fromTerse on any bytes, and ProfileDns::fromKeptText on the same bytes as text: every
// server read is an address of its family as QHostAddress prints it, and what is read keeps its
// DNS through the kept text.
#include "core/profiledns.h"
#include "require.h"

#include <QByteArray>
#include <QHostAddress>
#include <QString>

#include <cstdint>

namespace {
void requireFamily(const QStringList &servers, QAbstractSocket::NetworkLayerProtocol protocol)
{
    for (const QString &server : servers) {
        const QHostAddress address(server);
        require(address.protocol() == protocol && address.toString() == server,
                "an address of its family, as QHostAddress prints it", server);
    }
}

void requireKeeps(const ProfileDns::Settings &settings)
{
    requireFamily(settings.ipv4.servers, QAbstractSocket::IPv4Protocol);
    requireFamily(settings.ipv6.servers, QAbstractSocket::IPv6Protocol);
    const QString text = ProfileDns::keptText(settings);
    const auto back = ProfileDns::fromKeptText(text);
    require(back && back->sameDns(settings), "the kept text gives the settings back", text);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    if (const auto profile = ProfileDns::fromTerse(input)) {
        requireKeeps(profile->settings);
        for (const QString &server : profile->inUse)
            require(!QHostAddress(server).isNull(), "the servers in use are addresses", server);
    }
    if (const auto kept = ProfileDns::fromKeptText(QString::fromUtf8(input)))
        requireKeeps(*kept);
    return 0;
}
