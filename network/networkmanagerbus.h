// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef NETWORKMANAGERBUS_H
#define NETWORKMANAGERBUS_H

#include "core/dnsineffect.h"

#include <QObject>
#include <QString>

#include <functional>

class QDBusMessage;

// What the program asks of NetworkManager over the system bus, where nmcli cannot help: a text
// kept in a profile's user data (a setting nmcli 1.42 does not know, which goes wherever the
// profile goes and away with it), and the DNS configuration NetworkManager puts into effect.
// Every call is asynchronous and bounded in time; its handler runs from the event loop, and not at
// all once this object has gone.
class NetworkManagerBus : public QObject
{
    Q_OBJECT

public:
    explicit NetworkManagerBus(QObject *parent = nullptr);

    // How a call ended: `error` says why it failed, empty when it worked.
    struct Answer
    {
        QString error;
        bool ok() const { return error.isEmpty(); }
    };
    // The key of the user data where an apply keeps the profile's DNS settings as they were.
    static QString keptDnsKey();

    // The value of `key` in the user data of the profile `uuid`; an empty text when it has none.
    void readUserData(const QString &uuid, const QString &key,
                      const std::function<void(const Answer &, const QString &value)> &done);
    // Sets `key` to `value` in the profile's user data, on disk. The profile's other settings,
    // its secrets among them, stay as they are; `value` must not be empty, which NetworkManager
    // takes for no value, and a profile whose last user data goes loses its stored secrets.
    void writeUserData(const QString &uuid, const QString &key, const QString &value,
                       const std::function<void(const Answer &)> &done);
    // DnsManager's Configuration, in the order of the resolver's list.
    void readDnsConfiguration(
        const std::function<void(const Answer &, const QList<DnsInEffect::Entry> &)> &done);

private:
    // Sends `message`; a reply that has not come within `timeoutMs` counts as an error.
    void call(const QDBusMessage &message, int timeoutMs,
              const std::function<void(const QDBusMessage &)> &done);
    // The profile's settings, for `done` with the object path and GetSettings' reply.
    void readSettings(const QString &uuid,
                      const std::function<void(const Answer &, const QString &path,
                                               const QDBusMessage &settings)> &done);
};

#endif // NETWORKMANAGERBUS_H
