// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SANDBOXPROFILES_H
#define SANDBOXPROFILES_H

#include <QString>
#include <QStringList>

// The profiles of the NetworkManager sandbox, as the tests that apply and undo against it set and
// read them; apply-real-nm.sh gives the sandbox a second interface for a second connection.
namespace SandboxProfiles {
// The DNS of the profile `uuid` and what it depends on, as "nmcli -g" prints them, one a line:
// what an apply followed by an undo must leave exactly as it was.
QString dnsOf(const QString &uuid);
// "nmcli con mod UUID SETTINGS..." and "nmcli con up UUID"; empty when both worked, else what
// nmcli said.
QString set(const QString &uuid, const QStringList &settings);
// The sandbox's profile as the sandbox made it: a static address, no DNS of its own, no IPv6 and
// nothing kept in it (ProfileDns::nothingKept()); active again.
QString reset(const QString &uuid);
// The text kept in the profile's user data; "unreachable: ..." when it could not be read.
QString kept(const QString &uuid);
// Writes `text` as the kept text; empty when it worked.
QString keep(const QString &uuid, const QString &text);
// The first line of what NetworkManager puts into effect: "INTERFACE SERVER ...".
QString firstInEffect();
} // namespace SandboxProfiles

// A second profile, on the sandbox's second interface, for as long as it lives; `settings` go
// after "nmcli connection add".
class SecondConnection
{
public:
    explicit SecondConnection(const QStringList &settings);
    ~SecondConnection();
    // Brings it up; empty when that worked.
    QString up() const;

    static QString ifname();
    QString uuid;
    QString error; // empty when it was added
};

// An OpenVPN profile "Alpha VPN", for as long as it lives, for the server that
// `nm-sandbox.sh vpn-peer` runs on the sandbox's peer side; apply-real-nm.sh hands over what
// connects to it.
class VpnConnection
{
public:
    VpnConnection();
    ~VpnConnection();
    // Brings it up over the sandbox's interface `ifname`; empty when that worked.
    QString upOver(const QString &ifname) const;

    // The profile's vpn.data; empty where the sandbox has no VPN server.
    static QString data();
    QString uuid;
    QString error; // empty when it was added
};

#endif // SANDBOXPROFILES_H
