// SPDX-License-Identifier: GPL-3.0-or-later
#include "displayserver.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTest>

#include <xcb/xcb.h>

namespace {
// Runs an Xvfb or a Weston as a child process and holds on to it until kill() or destruction. The
// constructor picks the start function by kind; each checks that its program is installed, starts
// it, waits until it is ready and leaves the display's name for addTo() to hand to a client. The
// constructor drops the functions' results, so a caller learns of a failure from `error` and
// `missing` alone.
bool answers(const QString &display)
{
    // xcb_connect() returns an object even when it fails: only its error state tells, and it has
    // to be disconnected in either case.
    xcb_connection_t *connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    const bool connected = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return connected;
}
} // namespace

DisplayServer::DisplayServer(Kind kind)
    : kind(kind)
{
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.setStandardOutputFile(QProcess::nullDevice());
    if (kind == X)
        startX();
    else
        startWayland();
}

DisplayServer::~DisplayServer()
{
    kill();
}

bool DisplayServer::startX()
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
        missing = QStringLiteral("Xvfb (package xvfb)");
        return false;
    }
    // A number of its own, claimed through X's lock file: Xvfb's -displayfd would take one whose
    // socket a server outside this network namespace has.
    for (int attempt = 0; attempt < 40; ++attempt) {
        // Gives 100 to 999, above the low numbers that desktop sessions use.
        const int number = 100 + int(QRandomGenerator::global()->bounded(900));
        server.start(QStringLiteral("Xvfb"),
                     { QStringLiteral(":%1").arg(number), QStringLiteral("-nolisten"),
                       QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                       QStringLiteral("1366x768x24") });
        if (!server.waitForStarted())
            break;
        const QString lock = QStringLiteral("/tmp/.X%1-lock").arg(number);
        // The lock file holds its server's process id as padded text. Another server with the same
        // number has another id there, so its display is not mistaken for this one.
        const auto ours = [&] {
            QFile file(lock);
            return file.open(QIODevice::ReadOnly)
                && file.readAll().trimmed().toLongLong() == server.processId()
                && answers(QStringLiteral(":%1").arg(number));
        };
        // The wait also ends when Xvfb exits, as it does on a number already taken; the second
        // look at the state tells that from success.
        if (QTest::qWaitFor([&] { return server.state() != QProcess::Running || ours(); }, 10000)
            && server.state() == QProcess::Running) {
            name = QStringLiteral(":%1").arg(number);
            return true;
        }
        // `name` is still empty here, so kill() removes no lock or socket, which may belong to
        // another server.
        kill();
    }
    error = QStringLiteral("Xvfb did not start");
    return false;
}

bool DisplayServer::startWayland()
{
    if (QStandardPaths::findExecutable(QStringLiteral("weston")).isEmpty()) {
        missing = QStringLiteral("weston (package weston)");
        return false;
    }
    // The program under test needs this plugin, not Weston.
    if (!QFile::exists(QLibraryInfo::location(QLibraryInfo::PluginsPath)
                       + QStringLiteral("/platforms/libqwayland-generic.so"))) {
        missing = QStringLiteral("Qt's Wayland platform (package qtwayland5)");
        return false;
    }
    // The process id keeps the sockets of test processes running side by side apart.
    name = QStringLiteral("veltrand-test-%1").arg(QCoreApplication::applicationPid());
    server.start(QStringLiteral("weston"),
                 { QStringLiteral("--backend=headless-backend.so"),
                   QStringLiteral("--socket=") + name, QStringLiteral("--idle-time=0") });
    const QString socket = QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).filePath(name);
    if (!server.waitForStarted()
        || !QTest::qWaitFor(
            [&] { return server.state() != QProcess::Running || QFile::exists(socket); }, 10000)
        || server.state() != QProcess::Running) {
        error = QStringLiteral("weston did not start");
        name.clear();
        kill();
        return false;
    }
    return true;
}

void DisplayServer::addTo(QProcessEnvironment &environment) const
{
    if (kind == X) {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), name);
    } else {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), name);
        // An inherited DISPLAY would still lead to the X server of the surrounding session.
        environment.remove(QStringLiteral("DISPLAY"));
    }
}

void DisplayServer::kill()
{
    if (server.state() == QProcess::NotRunning)
        return;
    server.kill();
    server.waitForFinished(5000);
    // An X server killed so leaves its lock and socket behind.
    if (kind == X && !name.isEmpty()) {
        // mid(1) drops the colon: ":412" gives /tmp/.X412-lock and /tmp/.X11-unix/X412.
        QFile::remove(QStringLiteral("/tmp/.X%1-lock").arg(name.mid(1)));
        QFile::remove(QStringLiteral("/tmp/.X11-unix/X%1").arg(name.mid(1)));
    }
}
