// SPDX-License-Identifier: GPL-3.0-or-later
#include "twinprofiles.h"

#include "nmclioutput.h"

#include <QRegularExpression>
#include <QStringList>

namespace {
// "Connection 'NAME' (UUID) successfully added." gives the UUID: the name is no handle.
QString addProfile(const QString &ifname, const QString &address)
{
    const QString said = nmcliOutput(
        { "connection", "add", "type", "ethernet", "con-name", TwinProfiles::name(), "ifname",
          ifname, "connection.autoconnect", "no", "ipv4.method", "manual", "ipv4.addresses",
          address, "ipv4.never-default", "yes", "ipv6.method", "disabled" });
    // Only 36 hex digits and hyphens inside parentheses match, so the quoted profile name is never
    // taken. Without a match captured(1) is empty, which the constructor treats as a failed add.
    static const QRegularExpression uuid(QStringLiteral("\\(([0-9a-f-]{36})\\)"));
    return uuid.match(said).captured(1);
}
} // namespace

TwinProfiles::TwinProfiles(const QString &ifname, const QString &sandboxUuid)
    : ifname(ifname)
    , sandboxUuid(sandboxUuid)
{
    // The order matters: the profile added first is the older one. Swapped, the shared name would
    // lead nmcli to the active profile.
    inactiveUuid = addProfile(ifname, QStringLiteral("10.201.0.2/24"));
    activeUuid = addProfile(ifname, QStringLiteral("10.200.0.2/24"));
    if (inactiveUuid.isEmpty() || activeUuid.isEmpty()) {
        error = QStringLiteral("nmcli connection add failed");
        return;
    }
    const QString up = nmcliOutput({ "connection", "up", activeUuid });
    if (up.startsWith(QStringLiteral("nmcli failed")))
        error = up;
}

TwinProfiles::~TwinProfiles()
{
    // The sandbox's profile takes the interface back before the twins are deleted. Both go by UUID
    // because they share one name; an empty UUID marks an add that failed, leaving nothing to
    // delete.
    nmcliOutput({ "connection", "up", sandboxUuid });
    for (const QString &uuid : { activeUuid, inactiveUuid }) {
        if (!uuid.isEmpty())
            nmcliOutput({ "connection", "delete", uuid });
    }
}

QString TwinProfiles::name()
{
    return QStringLiteral("lab-net-5-ghz-a");
}

QString TwinProfiles::onInterface() const
{
    return nmcliOutput({ "-g", "GENERAL.CON-UUID,IP4.ADDRESS", "device", "show", ifname });
}
