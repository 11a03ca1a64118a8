// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/platformchoice.h"

#include "core/texts.h"

#include <DApplication>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QList>
#include <QPluginLoader>
#include <QStringList>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// Settles QT_QPA_PLATFORM before Qt reads it, so prepare() has to run before the application
// object is made. probeSession() gathers the environment, the displays' answers and the installed
// plugins into a Session; choose() turns that into a Choice without changing anything, and
// prepare() carries it out. The plugin names are gathered only when the variable is not empty,
// which is enough because choose() looks them up only for entries the user named.
DWIDGET_USE_NAMESPACE

namespace {
// Why an entry of QT_QPA_PLATFORM cannot work here; empty when it can. Qt would end the program
// on a platform it does not have, and before it could say anything of its own.
QString whyNot(const QByteArray &name, const PlatformChoice::Session &session)
{
    // The match is exact: `name` has to come trimmed, in lower case and without arguments, as
    // choose() passes it, since installedPlugins() keeps its names in lower case.
    if (!session.plugins.contains(name))
        return QCoreApplication::translate("MainWindow",
                                           "Qt has no platform plugin of that name here.");
    // The prefix takes in variants such as wayland-egl.
    const bool answers = name == "xcb" || name == "dxcb" ? session.x
        : name.startsWith("wayland")                     ? session.wayland
                                                         : true; // offscreen, vnc, eglfs, …
    if (!answers)
        return QCoreApplication::translate("MainWindow", "its display does not answer.");
    return {};
}

bool xDisplayAnswers()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    // xcb_connect returns an object even when it fails, so the error has to be asked for, and the
    // object is released either way.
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
    // A relative name is a socket in the runtime folder: wayland-0 with /run/user/1000 gives
    // /run/user/1000/wayland-0.
    const QByteArray path
        = name.startsWith('/') ? name : qgetenv("XDG_RUNTIME_DIR") + QByteArrayLiteral("/") + name;
    sockaddr_un address {};
    // One byte stays free for the closing zero, which comes from the zeroed address because the
    // copy below leaves it out: with the 108 bytes Linux has here, 107 still pass.
    if (path.size() >= int(sizeof(address.sun_path)))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Connecting tells more than the file's existence: a socket file left behind by a compositor
    // that has gone refuses the connection.
    const bool answers
        = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0;
    close(fd);
    return answers;
}

// Where Qt looks for its platform plugins, in its own order.
QStringList pluginFolders()
{
    QStringList folders;
    const QString platformPath = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
    if (!platformPath.isEmpty())
        folders << platformPath;
    // These entries are plugin roots, so each gets /platforms appended; the variable above names
    // the platform folder itself.
    const QStringList pluginPaths
        = qEnvironmentVariable("QT_PLUGIN_PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    for (const QString &path : pluginPaths)
        folders << path + QStringLiteral("/platforms");
    folders << QLibraryInfo::location(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
    return folders;
}

bool dxcbInstalled(const QStringList &folders)
{
    // Looks for the file only; whether the plugin loads shows in prepare().
    for (const QString &folder : folders) {
        if (QFileInfo::exists(folder + QStringLiteral("/libdxcb.so")))
            return true;
    }
    return false;
}

// The names each platform plugin gives itself in its metadata, which Qt reads without loading it.
QList<QByteArray> installedPlugins(const QStringList &folders)
{
    QList<QByteArray> names;
    for (const QString &folder : folders) {
        // A folder that does not exist gives an empty list and is passed over.
        const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files);
        for (const QFileInfo &file : files) {
            const QJsonObject metaData = QPluginLoader(file.filePath()).metaData();
            // A file that is no Qt plugin has empty metadata and drops out here too. Only the
            // start is compared, as the interface's version follows it.
            if (!metaData.value(QLatin1String("IID"))
                     .toString()
                     .startsWith(QLatin1String(
                         "org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface")))
                continue;
            const QJsonArray keys = metaData.value(QLatin1String("MetaData"))
                                        .toObject()
                                        .value(QLatin1String("Keys"))
                                        .toArray();
            // One plugin may carry several names, each of which can be requested.
            for (const QJsonValue &key : keys)
                names << key.toString().toLower().toUtf8();
        }
    }
    return names;
}
} // namespace

namespace PlatformChoice {
Choice choose(const Session &session)
{
    QList<QByteArray> workable;
    QStringList leftOut;
    // An empty request splits into one empty entry, which is skipped below, so the automatic
    // choice follows.
    const QList<QByteArray> entries = session.requested.split(';');
    for (const QByteArray &entry : entries) {
        // An entry may carry arguments: "xcb:foo=bar". Qt reads the names without regard to case.
        const int colon = entry.indexOf(':');
        const QByteArray name = (colon < 0 ? entry : entry.left(colon)).trimmed().toLower();
        if (name.isEmpty())
            continue;
        const QString why = whyNot(name, session);
        if (why.isEmpty())
            workable << entry;
        else
            leftOut << QCoreApplication::translate(
                           "MainWindow", "Veltrand leaves \"%1\" out of QT_QPA_PLATFORM: %2")
                           .arg(QString::fromLocal8Bit(entry), why);
    }
    // Entries keep the user's order and their arguments. With only X answering and both plugins
    // installed, "wayland;xcb:foo=bar" becomes "xcb:foo=bar", and wayland gets a line in leftOut.
    if (!workable.isEmpty())
        return { Action::Use, workable.join(';'), leftOut };
    if (session.x)
        return session.dxcb ? Choice { Action::LoadDxcb, QByteArrayLiteral("dxcb"), leftOut }
                            : Choice { Action::Use, QByteArrayLiteral("xcb"), leftOut };
    if (session.wayland)
        return { Action::Use, QByteArrayLiteral("wayland"), leftOut };
    return { Action::Fail, {}, leftOut };
}

Session probeSession()
{
    Session session;
    session.requested = qgetenv("QT_QPA_PLATFORM");
    session.x = xDisplayAnswers();
    session.wayland = waylandDisplayAnswers();
    const QStringList folders = pluginFolders();
    session.dxcb = dxcbInstalled(folders);
    if (!session.requested.isEmpty())
        session.plugins = installedPlugins(folders);
    return session;
}

bool prepare()
{
    const Choice choice = choose(probeSession());
    // Printed before the choice is acted on, so the lines appear even when no platform is left.
    for (const QString &line : choice.leftOut)
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    switch (choice.action) {
    // `platform` is not read in this case. Falling back to xcb fits, because LoadDxcb is chosen
    // only where an X display answered.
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
