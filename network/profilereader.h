// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PROFILEREADER_H
#define PROFILEREADER_H

#include "core/profiledns.h"
#include "core/stepend.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// What the apply and the undo read of a profile before they ask the user.
struct ProfileState
{
    // Its DNS settings and the servers its interface has now; empty when nmcli could not read
    // them, and `reading` says how "nmcli con show UUID" ended.
    std::optional<ProfileDns::Profile> profile;
    StepEnd reading;
    // The settings an earlier apply kept in the profile; `keptError` says why they could not be
    // asked for, and is empty when NetworkManager answered.
    std::optional<ProfileDns::Settings> kept;
    QString keptError;
};

// Reads a profile's ProfileState: its DNS through nmcli, the kept settings through
// NetworkManager's bus. It lives as a child of its owner, whose end ends it.
class ProfileReader : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void(const ProfileState &)>;
    // Reads the profile `uuid`; nmcli has `timeLimitMs`. `done` runs from the event loop once
    // the reader has gone, and not at all when `owner` goes first.
    static void read(QObject *owner, const QString &uuid, int timeLimitMs, const Handler &done);
    // Ends a read still running without a word.
    ~ProfileReader() override;

private:
    explicit ProfileReader(QObject *owner);
    void finish(const ProfileState &state, const Handler &done);
};

#endif // PROFILEREADER_H
