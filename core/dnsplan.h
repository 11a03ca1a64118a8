// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef DNSPLAN_H
#define DNSPLAN_H

#include "core/profiledns.h"

#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <optional>

// One change of a profile's DNS settings, as the window settled it with the user.
struct ProfileWrite
{
    // What follows "nmcli con mod UUID"; nothing: the profile is only reactivated.
    QStringList settings;
    // Kept in the profile's user data before anything is written, for an undo; null: nothing.
    QString keep;
    // The kept settings are forgotten once `settings` have put them back.
    bool forget = false;
};

// What an apply and an undo write into a profile's DNS settings.
namespace DnsPlan {
// `current` with `server` as the only server of its family, the network's servers of that family
// ignored; the other family is left as it is. An IPv6 server also gets a DNS priority one better
// than the profile's IPv4 servers: at equal priority NetworkManager puts IPv4 servers first.
ProfileDns::Settings forApply(const ProfileDns::Settings &current, const QHostAddress &server);

enum class Undo {
    PutBack, // the kept settings go back
    Automatic, // nothing kept: IPv4 servers from the network again
    NoAutomaticSource, // nothing kept, and a static address leaves "automatic" with no server
};
Undo undoFor(const ProfileDns::Settings &current, const std::optional<ProfileDns::Settings> &kept);
// What the undo writes: the kept settings, or `current` with no IPv4 servers of its own and the
// network's taken again, IPv6 left alone.
ProfileDns::Settings forUndo(const ProfileDns::Settings &current,
                             const std::optional<ProfileDns::Settings> &kept);
} // namespace DnsPlan

#endif // DNSPLAN_H
