// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef NOTIFICATIONSERVICE_H
#define NOTIFICATIONSERVICE_H

#include <QDBusConnection>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

class NotificationHandler;

// A desktop notification service of the test's own on the session bus, on a connection of its
// own. It accepts Notify only with freedesktop.org's signature susssasa{sv}i (anything else gets
// InvalidArgs), records each accepted call, and broadcasts ActionInvoked on request. It answers
// from a thread of its own: the program waits for the reply on the GUI thread.
class NotificationService
{
public:
    // What an accepted Notify gets: the id, an error reply, or no reply at all (introspection is
    // still answered).
    enum class Answer { Id, Error, Never };
    struct Call
    {
        QString appName;
        uint replacesId = 0;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
    };

    explicit NotificationService(Answer answer = Answer::Id);
    ~NotificationService();

    // True once the name and the object are on the bus.
    bool isRegistered() const { return registered; }
    QList<Call> calls() const;
    int refusedCalls() const;
    // Emits ActionInvoked(id, key) to every listener on the bus.
    bool invokeAction(uint id, const QString &key) const;

private:
    QThread thread;
    NotificationHandler *handler;
    QDBusConnection connection;
    bool registered = false;
};

#endif // NOTIFICATIONSERVICE_H
