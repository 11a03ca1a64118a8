// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/changetext.h"

#include "core/texts.h"

namespace ChangeText {
namespace {
// Words a profile's DNS settings, and the verdict on which server the system uses first, as
// sentences for the user. nowUses and servers both start from the profile's own servers, IPv4
// before IPv6, and from whether the network may add more; inEffect works from the verdict alone
// and names the device only when there is no server.
QString listed(const QStringList &servers)
{
    return servers.join(QStringLiteral(", "));
}

QStringList ownServers(const ProfileDns::Settings &settings)
{
    return settings.ipv4.servers + settings.ipv6.servers;
}

// Whether NetworkManager adds servers from the network to the profile's own.
bool takesAutomatic(const ProfileDns::Settings &settings)
{
    // The method "dhcp" counts for IPv6 only. One family is enough: IPv4 on "auto" with ignoreAuto
    // set and IPv6 on "dhcp" without it gives true.
    const auto automatic = [](const ProfileDns::Family &family, bool six) {
        return !family.ignoreAuto
            && (family.method == QLatin1String("auto")
                || (six && family.method == QLatin1String("dhcp")));
    };
    return automatic(settings.ipv4, false) || automatic(settings.ipv6, true);
}
} // namespace

QString nowUses(const ProfileDns::Profile &profile)
{
    const QStringList own = ownServers(profile.settings);
    // Own servers end the search here, so automatic ones beside them go unmentioned; servers()
    // does mention them.
    if (!own.isEmpty())
        return Texts::tr("现在使用：%1").arg(listed(own));
    if (!takesAutomatic(profile.settings))
        return Texts::tr("现在使用：没有DNS服务器");
    if (profile.inUse.isEmpty())
        return Texts::tr("现在使用：自动获取（网络没有给出服务器）");
    return Texts::tr("现在使用：自动获取（%1）").arg(listed(profile.inUse));
}

QString servers(const ProfileDns::Settings &settings)
{
    const QStringList own = ownServers(settings);
    const bool automatic = takesAutomatic(settings);
    if (own.isEmpty())
        return automatic ? Texts::tr("自动获取") : Texts::tr("没有DNS服务器");
    return automatic ? Texts::tr("%1 及自动获取的服务器").arg(listed(own)) : listed(own);
}

QString inEffect(const std::optional<DnsInEffect::Verdict> &verdict, const QString &device)
{
    using Kind = DnsInEffect::Verdict::Kind;
    if (!verdict)
        return Texts::tr("无法从 NetworkManager 读取正在使用的DNS服务器。");
    switch (verdict->kind) {
    case Kind::First:
        return Texts::tr("正在使用：%1 是首先使用的DNS服务器。").arg(verdict->server);
    case Kind::Behind:
        // One arg call with three strings fills the places together, so a percent sign inside a
        // name is not taken for a place.
        return Texts::tr("但网卡 %1 上的连接的DNS服务器 %2 排在 %3 之前。")
            .arg(verdict->firstInterface, verdict->firstServer, verdict->server);
    // Leaves the switch for the two sentences below, chosen by whether the verdict names a server.
    case Kind::NotUsed:
        break;
    }
    if (verdict->server.isEmpty())
        return Texts::tr("网卡 %1 现在没有正在使用的DNS服务器。").arg(device);
    return Texts::tr("但系统没有使用 %1：别的网络连接的DNS服务器优先。").arg(verdict->server);
}
} // namespace ChangeText
