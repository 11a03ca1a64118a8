// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/platformchoice.h"

#include "core/texts.h"

#include <DApplication>

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QList>
#include <QStringList>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

DWIDGET_USE_NAMESPACE

namespace {
bool canWork(const QByteArray &entry, const PlatformChoice::Session &session)
{
    // An entry may carry arguments: "xcb:foo=bar".
    const int colon = entry.indexOf(':');
    const QByteArray name = (colon < 0 ? entry : entry.left(colon)).trimmed();
    if (name == "xcb")
        return session.x;
    if (name == "dxcb")
        return session.x && session.dxcb;
    if (name.startsWith("wayland"))
        return session.wayland;
    return !name.isEmpty(); // offscreen, vnc, eglfs, …: nothing to ask beforehand
}

bool xDisplayAnswers()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}

bool waylandDisplayAnswers()
{
    if (qEnvironmentVariableIsSet("WAYLAND_SOCKET"))
        return true; // handed over by the compositor itself
    const QByteArray name = qgetenv("WAYLAND_DISPLAY");
    if (name.isEmpty())
        return false;
    const QByteArray path
        = name.startsWith('/') ? name : qgetenv("XDG_RUNTIME_DIR") + QByteArrayLiteral("/") + name;
    sockaddr_un address {};
    if (path.size() >= int(sizeof(address.sun_path)))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool answers
        = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0;
    close(fd);
    return answers;
}

// Where Qt looks for its platform plugins, in its own order.
bool dxcbInstalled()
{
    QStringList folders;
    const QString platformPath = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
    if (!platformPath.isEmpty())
        folders << platformPath;
    const QStringList pluginPaths
        = qEnvironmentVariable("QT_PLUGIN_PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    for (const QString &path : pluginPaths)
        folders << path + QStringLiteral("/platforms");
    folders << QLibraryInfo::location(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
    for (const QString &folder : qAsConst(folders)) {
        if (QFileInfo::exists(folder + QStringLiteral("/libdxcb.so")))
            return true;
    }
    return false;
}
} // namespace

namespace PlatformChoice {
Choice choose(const Session &session)
{
    QList<QByteArray> workable;
    const QList<QByteArray> entries = session.requested.split(';');
    for (const QByteArray &entry : entries) {
        if (canWork(entry, session))
            workable << entry;
    }
    if (!workable.isEmpty())
        return { Action::Use, workable.join(';') };
    if (session.x)
        return session.dxcb ? Choice { Action::LoadDxcb, QByteArrayLiteral("dxcb") }
                            : Choice { Action::Use, QByteArrayLiteral("xcb") };
    if (session.wayland)
        return { Action::Use, QByteArrayLiteral("wayland") };
    return { Action::Fail, {} };
}

Session probeSession()
{
    Session session;
    session.requested = qgetenv("QT_QPA_PLATFORM");
    session.x = xDisplayAnswers();
    session.wayland = waylandDisplayAnswers();
    session.dxcb = dxcbInstalled();
    return session;
}

bool prepare()
{
    const Choice choice = choose(probeSession());
    switch (choice.action) {
    case Action::LoadDxcb: {
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        const bool loaded = DApplication::loadDXcbPlugin();
        QT_WARNING_POP
        if (!loaded)
            qputenv("QT_QPA_PLATFORM", "xcb");
        return true;
    }
    case Action::Use:
        qputenv("QT_QPA_PLATFORM", choice.platform);
        return true;
    case Action::Fail:
        break;
    }
    const QString message = Texts::tr(
        "Veltrand needs a graphical desktop, but neither an X display (DISPLAY) nor a Wayland "
        "display (WAYLAND_DISPLAY) answers. Start it from a desktop session.");
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    return false;
}
} // namespace PlatformChoice
