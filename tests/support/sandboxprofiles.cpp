// SPDX-License-Identifier: GPL-3.0-or-later
#include "sandboxprofiles.h"

#include "core/profiledns.h"
#include "network/networkmanagerbus.h"
#include "nmclioutput.h"

#include <QRegularExpression>
#include <QTest>

namespace {
// The order here is the order of the lines in dnsOf(). reset() writes these same ten properties,
// so one added here needs its value there too, or a test could leave it changed for the next.
const char dnsFields[] = "ipv4.method,ipv4.addresses,ipv4.dns,ipv4.ignore-auto-dns,"
                         "ipv4.dns-priority,ipv6.method,ipv6.addresses,ipv6.dns,"
                         "ipv6.ignore-auto-dns,ipv6.dns-priority";
// The longest wait, in milliseconds, for each answer from the bus.
constexpr int answerMs = 15000;

// Goes by the prefix that nmcliOutput() puts before a failure; output that begins any other way
// counts as success.
bool failed(const QString &said)
{
    return said.startsWith(QLatin1String("nmcli failed"));
}

// "Connection 'NAME' (UUID) successfully added." gives the UUID.
QString uuidAdded(const QString &said)
{
    // The parentheses must be there but stay out of the capture. Without a match captured(1) is
    // empty, which the constructors below take as "not added".
    static const QRegularExpression added(QStringLiteral("\\(([0-9a-f-]{36})\\)"));
    return added.match(said).captured(1);
}
} // namespace

namespace SandboxProfiles {
QString dnsOf(const QString &uuid)
{
    return nmcliOutput({ "-g", dnsFields, "con", "show", uuid });
}

// Stops at the first step that fails, so a refused change is never activated. Empty `settings`
// skip the change and only activate the profile again.
QString set(const QString &uuid, const QStringList &settings)
{
    if (!settings.isEmpty()) {
        const QString modified = nmcliOutput(QStringList { "con", "mod", uuid } + settings);
        if (failed(modified))
            return modified;
    }
    // "con mod" alone changes the stored profile; the interface takes over the new values when the
    // profile is activated.
    const QString up = nmcliOutput({ "con", "up", uuid });
    return failed(up) ? up : QString();
}

QString reset(const QString &uuid)
{
    // The kept text goes first: if it cannot be cleared, the profile's settings stay untouched and
    // the caller gets the reason.
    const QString forgotten = keep(uuid, ProfileDns::nothingKept());
    if (!forgotten.isEmpty())
        return forgotten;
    // All in one "con mod", because NetworkManager refuses the method "manual" without an address:
    // method and address have to be saved together.
    return set(uuid,
               { "ipv4.method",
                 "manual",
                 "ipv4.addresses",
                 "10.200.0.2/24",
                 "ipv4.dns",
                 "",
                 "ipv4.ignore-auto-dns",
                 "no",
                 "ipv4.dns-priority",
                 "0",
                 "ipv6.method",
                 "disabled",
                 "ipv6.addresses",
                 "",
                 "ipv6.dns",
                 "",
                 "ipv6.ignore-auto-dns",
                 "no",
                 "ipv6.dns-priority",
                 "0" });
}

// A failed read and a missing answer both come back as text beginning with "unreachable: ", so a
// comparison with the expected text fails and shows why.
QString kept(const QString &uuid)
{
    NetworkManagerBus bus;
    bool answered = false;
    QString result;
    bus.readUserData(uuid, NetworkManagerBus::keptDnsKey(),
                     [&](const NetworkManagerBus::Answer &answer, const QString &value) {
                         result = answer.ok() ? value : "unreachable: " + answer.error;
                         answered = true;
                     });
    // The answer comes through the event loop, which qWaitFor() keeps turning; the locals that the
    // callback refers to stay alive meanwhile.
    if (!QTest::qWaitFor([&] { return answered; }, answerMs))
        return QStringLiteral("unreachable: no answer");
    return result;
}

QString keep(const QString &uuid, const QString &text)
{
    NetworkManagerBus bus;
    bool answered = false;
    QString result;
    bus.writeUserData(uuid, NetworkManagerBus::keptDnsKey(), text,
                      [&](const NetworkManagerBus::Answer &answer) {
                          // The error text is itself the result, so an empty one tells the caller
                          // that the write worked.
                          result = answer.error;
                          answered = true;
                      });
    if (!QTest::qWaitFor([&] { return answered; }, answerMs))
        return QStringLiteral("no answer");
    return result;
}

QString firstInEffect()
{
    NetworkManagerBus bus;
    bool answered = false;
    QString result;
    bus.readDnsConfiguration(
        [&](const NetworkManagerBus::Answer &answer, const QList<DnsInEffect::Entry> &entries) {
            result = answer.ok() ? QStringLiteral("none") : "unreachable: " + answer.error;
            if (answer.ok() && !entries.isEmpty())
                result = entries.first().interface + ' ' + entries.first().nameservers.join(' ');
            answered = true;
        });
    if (!QTest::qWaitFor([&] { return answered; }, answerMs))
        return QStringLiteral("no answer");
    return result;
}
} // namespace SandboxProfiles

// Only adds the profile: with autoconnect off it stays down until up() is called. On failure
// `uuid` stays empty and `error` holds what nmcli said.
SecondConnection::SecondConnection(const QStringList &settings)
{
    const QString said
        = nmcliOutput(QStringList { "connection", "add", "type", "ethernet", "con-name", "second",
                                    "ifname", ifname(), "connection.autoconnect", "no" }
                      + settings);
    uuid = uuidAdded(said);
    if (uuid.isEmpty())
        error = said;
}

SecondConnection::~SecondConnection()
{
    // Deletes by UUID, since a name need not be unique among profiles; with no UUID there is
    // nothing to delete.
    if (!uuid.isEmpty())
        nmcliOutput({ "connection", "delete", uuid });
}

QString SecondConnection::up() const
{
    const QString said = nmcliOutput({ "connection", "up", uuid });
    return failed(said) ? said : QString();
}

QString SecondConnection::ifname()
{
    // Empty when the variable is not set.
    return qEnvironmentVariable("VELTRAND_SANDBOX_SECOND_IFNAME");
}

VpnConnection::VpnConnection()
{
    const QString said = nmcliOutput({ "connection", "add", "type", "vpn", "vpn-type", "openvpn",
                                       "con-name", "Alpha VPN", "connection.autoconnect", "no",
                                       "ipv6.method", "disabled", "vpn.data", data() });
    // As in SecondConnection, an empty `uuid` marks the failure and keeps the destructor from
    // calling nmcli.
    uuid = uuidAdded(said);
    if (uuid.isEmpty())
        error = said;
}

VpnConnection::~VpnConnection()
{
    if (!uuid.isEmpty())
        nmcliOutput({ "connection", "delete", uuid });
}

QString VpnConnection::upOver(const QString &ifname) const
{
    // Without a default route NetworkManager finds no connection to run it over by itself.
    const QString said = nmcliOutput({ "connection", "up", uuid, "ifname", ifname });
    return failed(said) ? said : QString();
}

QString VpnConnection::data()
{
    return qEnvironmentVariable("VELTRAND_SANDBOX_VPN_DATA");
}
