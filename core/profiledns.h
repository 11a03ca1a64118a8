// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PROFILEDNS_H
#define PROFILEDNS_H

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// A NetworkManager profile's DNS settings, as nmcli names and prints them, and the text that
// keeps them in the profile's user data so that an undo can put them back.
namespace ProfileDns {
// One address family's part: ipv4.method, ipv4.dns, ipv4.ignore-auto-dns, ipv4.dns-priority.
struct Family
{
    QString method;
    QStringList servers; // in their order
    bool ignoreAuto = false;
    int priority = 0; // 0: NetworkManager's default

    // What a change writes and an undo puts back; the method is never changed.
    bool sameDns(const Family &other) const
    {
        return servers == other.servers && ignoreAuto == other.ignoreAuto
            && priority == other.priority;
    }
};

struct Settings
{
    Family ipv4;
    Family ipv6;

    bool sameDns(const Settings &other) const
    {
        return ipv4.sameDns(other.ipv4) && ipv6.sameDns(other.ipv6);
    }
};

// What the profile holds, and the servers its interface has now (IP4.DNS, then IP6.DNS): its own,
// or those the network gave.
struct Profile
{
    Settings settings;
    QStringList inUse;
};

// The fields for "nmcli -t -f FIELDS con show UUID".
QString terseFields();
// nmcli's answer to that, one "field:value" a line, lists comma-separated; a backslash before a
// colon or a backslash is taken away, as nmcli escapes them in some modes. Empty when a setting
// is missing or holds something nmcli never prints there.
std::optional<Profile> fromTerse(const QByteArray &output);

// The DNS part of `settings` as one line of text, and back; empty for a text that does not hold
// every part, each valid.
QString keptText(const Settings &settings);
std::optional<Settings> fromKeptText(const QString &text);
// What stands in the profile's user data once an undo has put the kept settings back, "none":
// NetworkManager 1.42 drops a profile's stored secrets when an update takes its last user data
// away, so the key stays.
QString nothingKept();

// The arguments after "nmcli con mod UUID" that turn the DNS of `from` into that of `to`, IPv4's
// first: a family's servers and whether it ignores automatic ones where either differs, its
// priority where that differs.
QStringList changes(const Settings &from, const Settings &to);

// Whether NetworkManager takes DNS servers of the profile's own for this family's method:
// "disabled", "ignore" and "link-local" have none.
bool takesServers(const Family &family);
} // namespace ProfileDns

#endif // PROFILEDNS_H
