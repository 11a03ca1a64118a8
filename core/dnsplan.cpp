// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/dnsplan.h"

namespace DnsPlan {
namespace {
// NetworkManager's default DNS priority of a connection that is not a VPN, which 0 stands for.
constexpr int defaultPriority = 100;

int effective(int priority)
{
    return priority == 0 ? defaultPriority : priority;
}
} // namespace

ProfileDns::Settings forApply(const ProfileDns::Settings &current, const QHostAddress &server)
{
    ProfileDns::Settings settings = current;
    const bool six = server.protocol() == QAbstractSocket::IPv6Protocol;
    ProfileDns::Family &family = six ? settings.ipv6 : settings.ipv4;
    family.servers = QStringList { server.toString() };
    family.ignoreAuto = true;
    // A negative IPv4 priority, which shuts others out, is the user's own arrangement; below a
    // priority of 1 only 0 is left, which stands for the default. Both are left alone.
    const int ipv4 = effective(settings.ipv4.priority);
    if (six && effective(settings.ipv6.priority) >= ipv4 && ipv4 > 1)
        settings.ipv6.priority = ipv4 - 1;
    return settings;
}

Undo undoFor(const ProfileDns::Settings &current, const std::optional<ProfileDns::Settings> &kept)
{
    if (kept)
        return Undo::PutBack;
    return current.ipv4.method == QLatin1String("manual") ? Undo::NoAutomaticSource
                                                          : Undo::Automatic;
}

ProfileDns::Settings forUndo(const ProfileDns::Settings &current,
                             const std::optional<ProfileDns::Settings> &kept)
{
    ProfileDns::Settings settings = current;
    if (kept) {
        // Only the DNS goes back; the methods are the profile's as they are now.
        settings.ipv4 = { current.ipv4.method, kept->ipv4.servers, kept->ipv4.ignoreAuto,
                          kept->ipv4.priority };
        settings.ipv6 = { current.ipv6.method, kept->ipv6.servers, kept->ipv6.ignoreAuto,
                          kept->ipv6.priority };
        return settings;
    }
    settings.ipv4.servers.clear();
    settings.ipv4.ignoreAuto = false;
    return settings;
}
} // namespace DnsPlan
