// SPDX-License-Identifier: GPL-3.0-or-later
#include "notificationservice.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QMutexLocker>

namespace {
const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");
const QString interfaceName = QStringLiteral("org.freedesktop.Notifications");
// A connection under a name of its own stays apart from the shared session bus connection, and the
// destructor can close it by that name.
const QString connectionName = QStringLiteral("veltrand-test-notifications");
} // namespace

// Takes the raw messages, so that a call with any other signature can be refused as such.
class NotificationHandler : public QDBusVirtualObject
{
public:
    explicit NotificationHandler(NotificationService::Answer answer)
        : answer(answer)
    {
    }

    QString introspect(const QString &) const override
    {
        return QStringLiteral("<interface name=\"org.freedesktop.Notifications\">"
                              "<method name=\"Notify\">"
                              "<arg name=\"app_name\" type=\"s\" direction=\"in\"/>"
                              "<arg name=\"replaces_id\" type=\"u\" direction=\"in\"/>"
                              "<arg name=\"app_icon\" type=\"s\" direction=\"in\"/>"
                              "<arg name=\"summary\" type=\"s\" direction=\"in\"/>"
                              "<arg name=\"body\" type=\"s\" direction=\"in\"/>"
                              "<arg name=\"actions\" type=\"as\" direction=\"in\"/>"
                              "<arg name=\"hints\" type=\"a{sv}\" direction=\"in\"/>"
                              "<arg name=\"expire_timeout\" type=\"i\" direction=\"in\"/>"
                              "<arg name=\"id\" type=\"u\" direction=\"out\"/>"
                              "</method>"
                              "<signal name=\"ActionInvoked\">"
                              "<arg name=\"id\" type=\"u\"/><arg name=\"action_key\" type=\"s\"/>"
                              "</signal>"
                              "</interface>");
    }

    // Runs on the service's thread, as the handler was moved there. Returning true tells QtDBus
    // that the message is dealt with; after false it handles the message itself.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.interface() != interfaceName || message.member() != QLatin1String("Notify"))
            return false; // introspection and the rest are the toolkit's
        // The signature reads s, u, s, s, s, as, a{sv}, i: eight arguments. Past this check the
        // fixed indexes 0 to 7 below are valid and each has the expected type.
        if (message.signature() != QLatin1String("susssasa{sv}i")) {
            QMutexLocker lock(&mutex);
            ++refused;
            connection.send(message.createErrorReply(
                QDBusError::InvalidArgs,
                QStringLiteral("Notify takes susssasa{sv}i, not %1").arg(message.signature())));
            return true;
        }
        const QList<QVariant> a = message.arguments();
        NotificationService::Call call;
        call.appName = a.at(0).toString();
        call.replacesId = a.at(1).toUInt();
        call.appIcon = a.at(2).toString();
        call.summary = a.at(3).toString();
        call.body = a.at(4).toString();
        call.actions = a.at(5).toStringList();
        // The a{sv} dictionary arrives still marshalled as a QDBusArgument, so it takes qdbus_cast
        // to turn it into a map.
        call.hints = qdbus_cast<QVariantMap>(a.at(6));
        call.expireTimeout = a.at(7).toInt();
        uint id;
        {
            // The block ends the lock before the reply goes out. The id is read under the same
            // lock as the append, so it matches the call's place in the list: the first call gets
            // 1, the second 2, and 0 is not given out. A call with a replacesId gets a new id too.
            QMutexLocker lock(&mutex);
            calls << call;
            id = uint(calls.size());
        }
        switch (answer) {
        case NotificationService::Answer::Id:
            // fromValue keeps the id an unsigned integer, the type u that Notify returns.
            connection.send(message.createReply(QVariant::fromValue(id)));
            break;
        case NotificationService::Answer::Error:
            connection.send(message.createErrorReply(
                QStringLiteral("org.freedesktop.Notifications.Error.Refused"),
                QStringLiteral("too many notifications")));
            break;
        // The call is recorded but its sender is left waiting; the true below keeps QtDBus from
        // sending an error reply in our place.
        case NotificationService::Answer::Never:
            break;
        }
        return true;
    }

    const NotificationService::Answer answer;
    // Guards calls and refused, which the service's thread writes while the test's thread reads
    // them. The answer is const and needs no lock.
    mutable QMutex mutex;
    QList<NotificationService::Call> calls;
    int refused = 0;
};

// The thread runs and owns the handler before the object is registered, so that messages are
// handled there from the first one on. The name is requested last: whoever finds it on the bus
// finds the object as well. The first step that fails skips the later ones and leaves registered
// false.
NotificationService::NotificationService(Answer answer)
    : handler(new NotificationHandler(answer))
    , connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
{
    thread.start();
    handler->moveToThread(&thread);
    registered = connection.isConnected()
        && connection.registerVirtualObject(objectPath, handler, QDBusConnection::SingleNode)
        && connection.registerService(serviceName);
}

// Takes the name and the object off the bus before the thread stops. The handler is deleted by
// hand, since it has no parent, and only after wait(), when its thread can no longer be running
// code in it.
NotificationService::~NotificationService()
{
    connection.unregisterService(serviceName);
    connection.unregisterObject(objectPath);
    QDBusConnection::disconnectFromBus(connectionName);
    thread.quit();
    thread.wait();
    delete handler;
}

// The list is copied while the lock is held, so the caller's copy does not change when further
// calls come in.
QList<NotificationService::Call> NotificationService::calls() const
{
    QMutexLocker lock(&handler->mutex);
    return handler->calls;
}

int NotificationService::refusedCalls() const
{
    QMutexLocker lock(&handler->mutex);
    return handler->refused;
}

// The signal names no destination, so the bus passes it to whoever subscribed. The id may be any
// number; it is not checked against the recorded calls. The result tells whether the message could
// be queued for sending, not whether somebody received it.
bool NotificationService::invokeAction(uint id, const QString &key) const
{
    QDBusMessage signal
        = QDBusMessage::createSignal(objectPath, interfaceName, QStringLiteral("ActionInvoked"));
    signal << QVariant::fromValue(id) << key;
    return connection.send(signal);
}
