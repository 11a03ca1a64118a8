// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TWINPROFILES_H
#define TWINPROFILES_H

#include <QString>

// Two profiles of one name shaped like a UUID's words ("lab-net-5-ghz-a") for the sandbox's
// interface, for as long as it lives: an older inactive one (10.201.0.2/24) and a newer one
// (10.200.0.2/24) that runs on the interface. nmcli resolves that name to the older one. When it
// goes, the sandbox's own profile `sandboxUuid` runs on the interface again.
class TwinProfiles
{
public:
    TwinProfiles(const QString &ifname, const QString &sandboxUuid);
    ~TwinProfiles();

    static QString name();
    // "UUID\nADDRESS/PREFIX" of the profile that runs on the interface.
    QString onInterface() const;
    QString error; // empty when both profiles are there and the newer one is active
    QString activeUuid;
    QString inactiveUuid;

private:
    QString ifname;
    QString sandboxUuid;
};

#endif // TWINPROFILES_H
