// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef DEVICECONNECTION_H
#define DEVICECONNECTION_H

#include <QByteArray>
#include <QString>

// What NetworkManager says of one device, read from the profile lookup's output: first
// `nmcli -t -f GENERAL.STATE,GENERAL.CON-UUID device show DEVICE`, then
// `nmcli -t -f TYPE,DEVICE connection show --active`. No profile name is printed, so no name,
// whatever it holds, can change which profile counts as the device's.
struct DeviceConnection
{
    enum class Manager {
        Unknown, // the output did not say
        None, // NetworkManager does not manage the device ("unmanaged")
        OtherProgram, // another program configured it: "connected (externally)"
        NetworkManager,
    };

    Manager manager = Manager::Unknown;
    // The profile the device itself runs, a canonical lower-case UUID (8-4-4-4-12 hexadecimal
    // digits); empty when it runs none.
    QString uuid;
    // A VPN connection runs over the device: its DNS servers may come before the device's own.
    bool vpnOver = false;

    static DeviceConnection fromLookup(const QByteArray &output, const QString &device);
};

#endif // DEVICECONNECTION_H
