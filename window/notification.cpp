// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/mainwindow.h"

#include "common/nativewayland.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDebug>
#include <QVariantMap>

namespace {
// How long the window waits for the notification service; a working one answers at once.
constexpr int replyTimeoutMs = 2000;
} // namespace

void MainWindow::sendNotification(const QString &summary, const QString &body)
{
    // Deliberate: the action's label in English, as the notification's texts.
    const QStringList actions { QStringLiteral("ShowWindow"), tr("Show Me") };
    const QList<QVariant> arguments { QStringLiteral("Veltrand"),
                                      QVariant::fromValue(uint(0)),
                                      QStringLiteral("veltrand"),
                                      summary,
                                      body,
                                      actions,
                                      QVariantMap(),
                                      int(3000) };

    const QString service = QStringLiteral("org.freedesktop.Notifications");
    const QString path = QStringLiteral("/org/freedesktop/Notifications");
    static QDBusInterface notifications(service, path, service, QDBusConnection::sessionBus(),
                                        nullptr);
    // The bus would wait 25 s for a service that hangs, with the window frozen. The reply only
    // carries the notification's id, which nothing reads, and a call that times out has still
    // reached the service.
    notifications.setTimeout(replyTimeoutMs);

    const QDBusMessage reply = notifications.callWithArgumentList(
        QDBus::AutoDetect, QStringLiteral("Notify"), arguments);
    if (reply.type() == QDBusMessage::ErrorMessage)
        qDebug() << "D-Bus Error:" << reply.errorMessage();

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        // From the bus itself: the interface knows only the signals the service told it of when
        // it was made, and none when no service was there yet. The bus keeps one subscription
        // for the window, however often it is asked, and follows the service as it comes and
        // goes.
        bus.connect(service, path, service, QStringLiteral("ActionInvoked"), this,
                    SLOT(slotActionInvoked(uint, QString)));
    } else {
        qDebug() << "QDBusConnection::sessionBus().isConnected() failed";
    }
}

// Deliberate: by value, as declared.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
void MainWindow::slotActionInvoked(uint id, QString action)
{
    Q_UNUSED(id)
    if (action.compare(QLatin1String("ShowWindow"), Qt::CaseSensitive) != 0)
        return;
    showNormal();
    raise();
    // Qt's Wayland platform cannot ask for the focus and only warns; the compositor decides there.
    if (!NativeWayland::active())
        activateWindow();
}
