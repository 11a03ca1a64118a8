// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CHANGETEXT_H
#define CHANGETEXT_H

#include "core/dnsineffect.h"
#include "core/profiledns.h"

#include <QString>

#include <optional>

// The lines of the apply's and the undo's boxes that tell what a profile's DNS is, was and will
// be, and what NetworkManager has put into effect.
namespace ChangeText {
// What the profile's interface uses now: the profile's own servers, or the network's
// ("自动获取"), or none.
QString nowUses(const ProfileDns::Profile &profile);
// The servers `settings` give: their own, and those from the network where it takes them.
QString servers(const ProfileDns::Settings &settings);
// Where `verdict` leaves the server; without one, that it could not be read.
QString inEffect(const std::optional<DnsInEffect::Verdict> &verdict, const QString &device);
} // namespace ChangeText

#endif // CHANGETEXT_H
