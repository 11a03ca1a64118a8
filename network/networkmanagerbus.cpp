// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/networkmanagerbus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QMap>
#include <QTimer>
#include <QVariantMap>

namespace {
using SettingsMap = QMap<QString, QVariantMap>;
using StringMap = QMap<QString, QString>;

// Sends method calls to NetworkManager over the system bus and turns the replies into plain Qt
// values. Requests go through call(), which gives its handler a reply message on success and
// failure alike, so handlers tell the two apart with errorOf(). Reading and writing user data
// share readSettings(), which makes two calls in a row: one turns the uuid into an object path,
// the next asks that path for the profile's settings. A write adds a third call, Update2, built
// from the settings just read.
const char service[] = "org.freedesktop.NetworkManager";
const char settingsPath[] = "/org/freedesktop/NetworkManager/Settings";
const char settingsInterface[] = "org.freedesktop.NetworkManager.Settings";
const char connectionInterface[] = "org.freedesktop.NetworkManager.Settings.Connection";
const char dnsManagerPath[] = "/org/freedesktop/NetworkManager/DnsManager";
const char dnsManagerInterface[] = "org.freedesktop.NetworkManager.DnsManager";
// NetworkManager answers a read at once; one that does not should not hold a change for long.
constexpr int readTimeoutMs = 10000;
// A write may wait for the desktop's authentication dialog, as "nmcli con mod" does.
constexpr int writeTimeoutMs = 120000;
// Update2's flag: write the profile to disk.
constexpr uint toDisk = 0x1;

QDBusMessage methodCall(const QString &path, const char *interface, const char *method)
{
    return QDBusMessage::createMethodCall(QLatin1String(service), path, QLatin1String(interface),
                                          QLatin1String(method));
}

// An empty result means success, because Answer::ok() tests for just that. An error reply without
// a message therefore falls back to the error's name; otherwise it would pass for a success.
QString errorOf(const QDBusMessage &reply)
{
    if (reply.type() != QDBusMessage::ErrorMessage)
        return {};
    const QString message = reply.errorMessage();
    return message.isEmpty() ? reply.errorName() : message;
}

SettingsMap settingsOf(const QDBusMessage &reply)
{
    // value(0) gives an invalid QVariant when the reply carries no arguments, so the result is
    // then an empty map rather than an access out of range.
    return qdbus_cast<SettingsMap>(reply.arguments().value(0));
}

StringMap userDataOf(const SettingsMap &settings)
{
    // A profile without a "user" section, or without "data" in it, gives an empty map: value()
    // hands out a default at each level and inserts nothing.
    return qdbus_cast<StringMap>(
        settings.value(QStringLiteral("user")).value(QStringLiteral("data")));
}
} // namespace

NetworkManagerBus::NetworkManagerBus(QObject *parent)
    : QObject(parent)
{
    // QtDBus can only marshal custom types it has been told of, and Update2's message carries a
    // SettingsMap with a StringMap inside. Registering in the constructor puts this before the
    // first call; doing it again for another instance changes nothing.
    qDBusRegisterMetaType<SettingsMap>();
    qDBusRegisterMetaType<StringMap>();
    qDBusRegisterMetaType<QList<QVariantMap>>();
}

QString NetworkManagerBus::keptDnsKey()
{
    return QStringLiteral("net.veltrand.dns-before");
}

void NetworkManagerBus::readUserData(
    const QString &uuid, const QString &key,
    const std::function<void(const Answer &, const QString &value)> &done)
{
    readSettings(
        uuid, [done, key](const Answer &answer, const QString &, const QDBusMessage &reply) {
            // The reply is looked into only when the answer is ok. A missing key also gives an
            // empty text with an ok answer, so a caller cannot tell it from a key whose value is
            // empty.
            done(answer, answer.ok() ? userDataOf(settingsOf(reply)).value(key) : QString());
        });
}

void NetworkManagerBus::writeUserData(const QString &uuid, const QString &key, const QString &value,
                                      const std::function<void(const Answer &)> &done)
{
    readSettings(uuid,
                 [this, done, key, value](const Answer &answer, const QString &path,
                                          const QDBusMessage &reply) {
                     // Stopping here matters: without the settings just read, Update2 would be
                     // given a profile holding nothing but the new user data.
                     if (!answer.ok()) {
                         done(answer);
                         return;
                     }
                     // Update2 takes the whole profile. What GetSettings gave goes back as it came:
                     // values the program does not read keep their D-Bus types. The secrets it
                     // leaves out stay.
                     SettingsMap settings = settingsOf(reply);
                     StringMap data = userDataOf(settings);
                     // Replaces an earlier value of this key and leaves the other keys alone: { a:
                     // 1 } with key b becomes { a: 1, b: value }.
                     data.insert(key, value);
                     settings[QStringLiteral("user")]
                         = { { QStringLiteral("data"), QVariant::fromValue(data) } };
                     QDBusMessage update = methodCall(path, connectionInterface, "Update2");
                     // The arguments follow Update2's signature: settings, flags, further options
                     // (none here). D-Bus checks types strictly, so the flag has to stay unsigned.
                     update << QVariant::fromValue(settings) << toDisk << QVariantMap();
                     // Where only an administrator may change the profile, polkit asks the user.
                     update.setInteractiveAuthorizationAllowed(true);
                     call(update, writeTimeoutMs,
                          [done](const QDBusMessage &updated) { done({ errorOf(updated) }); });
                 });
}

void NetworkManagerBus::readDnsConfiguration(
    const std::function<void(const Answer &, const QList<DnsInEffect::Entry> &)> &done)
{
    // Configuration is a property, not a method, so it is read with the standard Properties
    // interface. Its Get takes the interface name first, then the property name.
    QDBusMessage get = QDBusMessage::createMethodCall(
        QLatin1String(service), QLatin1String(dnsManagerPath),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QLatin1String(dnsManagerInterface) << QStringLiteral("Configuration");
    call(get, readTimeoutMs, [done](const QDBusMessage &reply) {
        const QString error = errorOf(reply);
        QList<DnsInEffect::Entry> entries;
        if (error.isEmpty()) {
            // Get wraps the property's value in a variant, so it is unwrapped twice: first to the
            // QDBusVariant, then to the list of maps inside.
            const QDBusVariant value = qdbus_cast<QDBusVariant>(reply.arguments().value(0));
            const auto maps = qdbus_cast<QList<QVariantMap>>(value.variant());
            for (const QVariantMap &map : maps) {
                // A key absent from the map gives an empty list, an empty text or 0, and the entry
                // still keeps its place in the list.
                entries << DnsInEffect::Entry {
                    map.value(QStringLiteral("nameservers")).toStringList(),
                    map.value(QStringLiteral("interface")).toString(),
                    map.value(QStringLiteral("priority")).toInt()
                };
            }
        }
        done({ error }, entries);
    });
}

void NetworkManagerBus::call(const QDBusMessage &message, int timeoutMs,
                             const std::function<void(const QDBusMessage &)> &done)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        QString why = bus.lastError().message();
        if (why.isEmpty())
            why = QStringLiteral("the system bus cannot be reached");
        // A made-up error reply lets handlers treat a missing bus like any other failure. The zero
        // timer keeps `done` from running before call() has returned, and drops it if this object
        // goes first.
        const QDBusMessage failed = message.createErrorReply(QDBusError::Disconnected, why);
        QTimer::singleShot(0, this, [done, failed] { done(failed); });
        return;
    }
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, timeoutMs), this);
    // With `this` as parent and context, destroying this object drops the handler. The watcher is
    // still emitting its signal here, so it may only be deleted later.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, done] {
        watcher->deleteLater();
        done(watcher->reply());
    });
}

void NetworkManagerBus::readSettings(const QString &uuid,
                                     const std::function<void(const Answer &, const QString &path,
                                                              const QDBusMessage &settings)> &done)
{
    QDBusMessage find
        = methodCall(QLatin1String(settingsPath), settingsInterface, "GetConnectionByUuid");
    find << uuid;
    // Each of the two calls has its own limit, so a read can take up to 2 x 10 s before it fails,
    // and writeUserData() up to 10 + 10 + 120 = 140 s.
    call(find, readTimeoutMs, [this, done](const QDBusMessage &found) {
        const QString error = errorOf(found);
        if (!error.isEmpty()) {
            // Path and reply are empty here, so a handler has to check the answer before it uses
            // either.
            done({ error }, {}, {});
            return;
        }
        const QString path = qdbus_cast<QDBusObjectPath>(found.arguments().value(0)).path();
        call(methodCall(path, connectionInterface, "GetSettings"), readTimeoutMs,
             [done, path](const QDBusMessage &reply) { done({ errorOf(reply) }, path, reply); });
    });
}
