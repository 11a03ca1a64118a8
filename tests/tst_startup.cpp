// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up: single instance, application metadata, about dialog, fixed and centred window.
#include "app/startup.h"
#include "applybench.h"
#include "drivenprogram.h"
#include "fakeprograms.h"
#include "testmain.h"
#include "window/mainwindow.h"

#include <DAboutDialog>
#include <DApplication>
#include <DTitlebar>

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void secondInstanceLeavesFirstRunning();
    void secondStartShowsWindow_data();
    void secondStartShowsWindow();
    void loadsOnlyWhatItUses();
    void completesStartupNotification();
    void applicationDescription();
    void aboutDialogWhenAsked();
    void windowIsFixedAndCentred();
    void withoutDisplay_data();
    void withoutDisplay();
    void unusablePlatformLeftOut_data();
    void unusablePlatformLeftOut();
    void closingDuringTheChangeLetsItFinish_data();
    void closingDuringTheChangeLetsItFinish();
    void sessionEndOutsideAChangeEndsAtOnce_data();
    void sessionEndOutsideAChangeEndsAtOnce();
    void startWhileTheChangeFinishesSaysSo();
};

namespace {
QProcessEnvironment programEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // xprop and xdotool see only X windows, so the program must not pick another platform.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"),
               QStringLiteral("xcb")); // DApplication clears ours
    return env;
}

// Starts the program as a user does, its output and errors together.
void startProgram(QProcess &program)
{
    program.setProcessEnvironment(programEnvironment());
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(VELTRAND_BINARY), QStringList());
}

// What an X client program prints on standard output; empty when it fails.
QString xOutput(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A program that cannot be started, takes over 10 seconds or exits with an error gives the
    // same empty text, so callers handle one kind of failure.
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// The window ids that xprop prints for a property, in its order.
QList<qulonglong> windowIds(const QString &printed)
{
    QList<qulonglong> ids;
    // Only the hexadecimal numbers are taken, so the property name and the commas around them do
    // not matter. A property that is not set prints no such number and gives an empty list.
    QRegularExpressionMatchIterator it
        = QRegularExpression(QStringLiteral("0x[0-9a-f]+")).globalMatch(printed);
    while (it.hasNext())
        ids << it.next().captured().toULongLong(nullptr, 16);
    return ids;
}

QList<qulonglong> rootWindows(const char *property)
{
    // -notype leaves the type out of the output, so that only the name and the values remain.
    return windowIds(
        xOutput(QStringLiteral("xprop"), { "-root", "-notype", QString::fromLatin1(property) }));
}

// The program's main window, as the window manager manages it.
qulonglong programWindow(qint64 pid)
{
    const QString found = xOutput(
        QStringLiteral("xdotool"),
        { "search", "--onlyvisible", "--pid", QString::number(pid), "--name", "^Ostrovel$" });
    // xdotool prints one decimal id a line and the first is taken. Without a match the result is
    // 0, which is no window's id, so callers can poll until it changes.
    return found.split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(0).toULongLong();
}

// How a window stands for a user: "state, hidden or shown, above all others or not, active or not".
QString standing(qulonglong window)
{
    // The properties are read one after another, not at one moment, so a window that is just
    // changing can give a mixed answer. Callers therefore compare the result repeatedly until it
    // settles.
    const QString id = QString::number(window);
    const QString wmState = xOutput(QStringLiteral("xprop"), { "-id", id, "WM_STATE" });
    const QString netState = xOutput(QStringLiteral("xprop"), { "-id", id, "_NET_WM_STATE" });
    // This list runs from the bottom window to the top one, so the last entry is the one above all
    // others.
    const QList<qulonglong> stacking = rootWindows("_NET_CLIENT_LIST_STACKING");
    const QList<qulonglong> active = rootWindows("_NET_ACTIVE_WINDOW");
    // A restored window in front gives "Normal, shown, on top, active". If xprop fails for the
    // window, the first part is empty and the others fall back to "shown", "below" and "inactive",
    // which matches none of the expected texts.
    return QStringList {
        QRegularExpression(QStringLiteral("window state: (\\w+)")).match(wmState).captured(1),
        netState.contains(QLatin1String("_NET_WM_STATE_HIDDEN")) ? "hidden" : "shown",
        !stacking.isEmpty() && stacking.constLast() == window ? "on top" : "below",
        active.value(0) == window ? "active" : "inactive"
    }
        .join(QStringLiteral(", "));
}
} // namespace

void TestStartup::secondInstanceLeavesFirstRunning()
{
    QProcess first;
    first.setProcessEnvironment(programEnvironment());
    first.setProcessChannelMode(QProcess::MergedChannels);
    first.start(QStringLiteral(VELTRAND_BINARY), QStringList());
    QVERIFY(first.waitForStarted());
    // The window lists the interfaces while it is built: "lo" is always there.
    QVERIFY(QTest::qWaitFor([&] { return first.peek(1 << 16).contains("\"lo\""); }, 20000));

    QProcess second;
    QElapsedTimer clock;
    clock.start();
    startProgram(second);
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    const QByteArray said = second.readAll();
    QVERIFY2(said.contains("another instance is running"), said.constData());
    QVERIFY2(!said.contains("\"lo\""), "the second copy built a window");
    QVERIFY(clock.elapsed() < 5000);

    QTest::qWait(300);
    QCOMPARE(first.state(), QProcess::Running);
    first.terminate();
    QVERIFY(first.waitForFinished(10000));
}

void TestStartup::secondStartShowsWindow_data()
{
    QTest::addColumn<bool>("minimised"); // or under a window of this test

    QTest::newRow("minimised") << true;
    QTest::newRow("under another window") << false;
}

void TestStartup::secondStartShowsWindow()
{
    QFETCH(bool, minimised);
    // Minimising, stacking and activation are the window manager's.
    if (rootWindows("_NET_SUPPORTING_WM_CHECK").isEmpty())
        QSKIP("no window manager: tst_startup_wm runs this under tests/sessions/with-openbox.sh");

    QProcess first;
    first.setProcessEnvironment(programEnvironment());
    first.setProcessChannelMode(QProcess::MergedChannels);
    first.start(QStringLiteral(VELTRAND_BINARY), QStringList());
    QVERIFY(first.waitForStarted());
    qulonglong window = 0;
    QVERIFY(
        QTest::qWaitFor([&] { return (window = programWindow(first.processId())) != 0; }, 20000));
    QTRY_COMPARE_WITH_TIMEOUT(standing(window), QStringLiteral("Normal, shown, on top, active"),
                              10000);

    QWidget cover;
    if (minimised) {
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"),
                                   { "windowminimize", "--sync", QString::number(window) }),
                 0);
        // Alone on the screen, it stays at the top of the stacking order.
        QTRY_VERIFY2(standing(window).startsWith(QLatin1String("Iconic, hidden, ")),
                     qPrintable(standing(window)));
    } else {
        cover.setWindowTitle(QStringLiteral("cover"));
        cover.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        cover.show();
        cover.raise();
        cover.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&cover));
        QTRY_COMPARE(standing(window), QStringLiteral("Normal, shown, below, inactive"));
    }

    QProcess second;
    second.setProcessEnvironment(programEnvironment());
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(QStringLiteral(VELTRAND_BINARY), QStringList());
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitCode(), 0);
    QVERIFY(second.readAll().contains("another instance is running"));
    QTRY_COMPARE_WITH_TIMEOUT(standing(window), QStringLiteral("Normal, shown, on top, active"),
                              5000);
    QCOMPARE(first.state(), QProcess::Running);

    first.terminate();
    QVERIFY(first.waitForFinished(10000));
}

namespace {
// The startup notification messages that X clients send to the root window (the freedesktop.org
// protocol: 20-byte pieces of a text ending in a null byte), read on a connection of its own.
class StartupMessages
{
public:
    StartupMessages()
        : connection(xcb_connect(nullptr, nullptr))
    {
        begin = atom("_NET_STARTUP_INFO_BEGIN");
        more = atom("_NET_STARTUP_INFO");
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection);
    }
    ~StartupMessages() { xcb_disconnect(connection); }
    StartupMessages(const StartupMessages &) = delete;
    StartupMessages &operator=(const StartupMessages &) = delete;

    // Every message complete so far, in the order sent.
    QStringList read()
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto *message = reinterpret_cast<xcb_client_message_event_t *>(event);
                if (message->type == begin)
                    piece.clear();
                if (message->type == begin || message->type == more)
                    add(message->data.data8);
            }
            free(event);
        }
        return messages;
    }

private:
    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, strlen(name), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return atom;
    }
    void add(const uint8_t *data)
    {
        for (int i = 0; i < 20; ++i) {
            if (data[i] == 0) {
                messages << QString::fromUtf8(piece);
                piece.clear();
                return;
            }
            piece += char(data[i]);
        }
    }

    xcb_connection_t *connection;
    xcb_atom_t begin = XCB_ATOM_NONE;
    xcb_atom_t more = XCB_ATOM_NONE;
    QByteArray piece;
    QStringList messages;
};
} // namespace

// A launcher that honours the entry's StartupNotify shows that the program is starting until the
// program says it is there: Qt says so when its first window appears, for the id it was given.
void TestStartup::completesStartupNotification()
{
    StartupMessages startup;
    const QString id
        = QStringLiteral("veltrand-launcher-%1_TIME0").arg(QCoreApplication::applicationPid());
    QProcessEnvironment env = programEnvironment();
    env.insert(QStringLiteral("DESKTOP_STARTUP_ID"), id);
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(VELTRAND_BINARY), QStringList());
    QVERIFY(program.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(startup.read(), QStringList("remove: ID=" + id), 20000);
    QVERIFY(programWindow(program.processId()) != 0);
    program.terminate();
    QVERIFY(program.waitForFinished(10000));
}

void TestStartup::loadsOnlyWhatItUses()
{
    QProcess program;
    program.setProcessEnvironment(programEnvironment());
    // Errors go straight to the test's own error output, where they help to explain a failure.
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(VELTRAND_BINARY), QStringList());
    QVERIFY(program.waitForStarted());
    const QString pid = QString::number(program.processId());
    // Whatever the start-up loads is loaded once the window is on the screen.
    QVERIFY(QTest::qWaitFor(
        [&] {
            QProcess search;
            search.start(QStringLiteral("xdotool"),
                         { QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                           QStringLiteral("--pid"), pid });
            // xdotool exits with an error while it finds no window, so its exit code alone tells
            // whether to go on polling.
            return search.waitForFinished(5000) && search.exitCode() == 0;
        },
        20000));
    QTest::qWait(300);
    // Linux lists every file mapped into the process here, libraries and plugins included. It has
    // to be read before the program ends, because the entry disappears with the process.
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray loaded = maps.readAll();
    program.terminate();
    QVERIFY(program.waitForFinished(10000));

    // The diagram's reader, and no other image reader; nothing of OpenGL's drivers, which a
    // window drawn by the CPU never uses.
    QVERIFY(loaded.contains("/imageformats/libqjpeg.so"));
    // These are parts of paths, so a library matches whatever version follows its name.
    for (const char *unused :
         { "/imageformats/libqgif.so", "/imageformats/libqico.so", "/imageformats/libqsvg.so",
           "libQt5Svg.so", "/xcbglintegrations/", "_dri.so", "libLLVM" })
        QVERIFY2(!loaded.contains(unused), unused);
}

void TestStartup::applicationDescription()
{
    // The cast gives null for any application object that is not a DApplication, and the next line
    // dereferences the result.
    auto *app = qobject_cast<Dtk::Widget::DApplication *>(qApp);
    // The name, version and description checked here are expected again in the about dialog's
    // test, so a change to one of them has to be made in both.
    Startup::describeApplication(*app);
    QCOMPARE(app->applicationName(), QStringLiteral("Veltrand"));
    QCOMPARE(app->applicationVersion(), QStringLiteral("1.2"));
    QCOMPARE(app->applicationDescription(), QStringLiteral("Veltrand is...\n"));
}

namespace {
// Chooses About in the window's ☰ menu, as a user does.
void chooseAbout(MainWindow &window)
{
    QMenu *menu = window.titlebar()->menu();
    // The timer below sets this through a reference while the menu is open, then closes the menu.
    // It has to be started before showMenu, because the result is checked as soon as that call
    // returns.
    QAction *about = nullptr;
    // DTK adds its entries when the menu first opens.
    QTimer::singleShot(200, menu, [menu, &about] {
        for (QAction *action : menu->actions()) {
            if (action->text() == QLatin1String("About"))
                about = action;
        }
        menu->close();
    });
    // Called by name through the meta-object system; the result is false if the title bar has no
    // such slot.
    QVERIFY(QMetaObject::invokeMethod(window.titlebar(), "showMenu"));
    // A failure here leaves only this helper, and the test that called it goes on. Its own checks
    // that the dialog exists and is visible then stop it.
    QVERIFY2(about, "the menu has no About");
    about->trigger();
}
} // namespace

void TestStartup::aboutDialogWhenAsked()
{
    auto *app = qobject_cast<Dtk::Widget::DApplication *>(qApp);
    // Stays set in this process, so programs that later tests start inherit it as well. The dialog
    // is expected to show it both as the link and as its text.
    qputenv("VELTRAND_WEBSITE", "https://example.org/veltrand");
    Startup::describeApplication(*app);
    MainWindow window;
    Startup::presentWindow(window);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Nothing of it is made before the user asks for it.
    QVERIFY(!app->aboutDialog());
    // Looks for a dialog made as a child of the window too, which the application would not know
    // about.
    QVERIFY(window.findChildren<Dtk::Widget::DAboutDialog *>().isEmpty());

    chooseAbout(window);
    Dtk::Widget::DAboutDialog *about = app->aboutDialog();
    QVERIFY(about);
    QVERIFY(QTest::qWaitForWindowExposed(about));
    QCOMPARE(about->websiteLink(), QStringLiteral("https://example.org/veltrand"));
    QCOMPARE(about->websiteName(), QStringLiteral("https://example.org/veltrand"));
    QCOMPARE(about->productName(), QStringLiteral("Veltrand"));
    QCOMPARE(about->version(), QStringLiteral("1.2"));
    QCOMPARE(about->description(), QStringLiteral("Veltrand is...\n"));
    QVERIFY(about->companyLogo());
    QCOMPARE(about->companyLogo()->size(), QSize(50, 50));
    QVERIFY(!about->parentWidget());

    // Asked again, the same dialog opens again.
    about->close();
    // The pointer is used again after closing, so the dialog has to survive its close and only be
    // hidden.
    QTRY_VERIFY(!about->isVisible());
    chooseAbout(window);
    QCOMPARE(app->aboutDialog(), about);
    QTRY_VERIFY(about->isVisible());
    about->close();
}

void TestStartup::windowIsFixedAndCentred()
{
    MainWindow window;
    Startup::presentWindow(window);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // With the minimum and the maximum both equal to the size hint, no other size is possible.
    QCOMPARE(window.minimumSize(), window.sizeHint());
    QCOMPARE(window.maximumSize(), window.sizeHint());

    // A user's drag cannot change it.
    window.resize(window.width() + 200, window.height() + 100);
    // QWidget limits a requested size to the maximum, so the larger size asked for above has no
    // effect.
    QCOMPARE(window.size(), window.sizeHint());

    const QRect screen = window.screen()->geometry();
    // The frame is included, so the window is centred together with its title bar and borders, if
    // it has any.
    const QPoint offset = window.frameGeometry().center() - screen.center();
    // QRect::center works in whole pixels: the centre of a width of 1920 is 959, not 959.5. One
    // pixel of difference on each axis is therefore rounding.
    QVERIFY2(qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1,
             qPrintable(QStringLiteral("off centre by %1,%2").arg(offset.x()).arg(offset.y())));
}

void TestStartup::withoutDisplay_data()
{
    // An empty value means that the variable is not set at all, which differs from setting it to
    // an empty text.
    QTest::addColumn<QString>("x");
    QTest::addColumn<QString>("wayland");
    QTest::newRow("none at all") << QString() << QString();
    QTest::newRow("an X display that does not answer") << QStringLiteral(":9973") << QString();
    QTest::newRow("a Wayland display that does not answer")
        << QString() << QStringLiteral("/nonexistent/wayland-9");
}

// A terminal without a desktop: a plain message and an exit code, not a crash.
void TestStartup::withoutDisplay()
{
    QFETCH(QString, x);
    QFETCH(QString, wayland);
    // programEnvironment is not used here, as it would force the X platform. The three variables
    // are removed first, or the display of the test run itself would be found.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (!x.isEmpty())
        env.insert(QStringLiteral("DISPLAY"), x);
    if (!wayland.isEmpty())
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), wayland);
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(VELTRAND_BINARY), QStringList());
    QVERIFY(program.waitForFinished(10000));
    const QByteArray said = program.readAllStandardError();
    // Told apart from the exit code because Qt aborts when it can load no platform plugin, and an
    // abort is a crash exit.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    QVERIFY2(said.contains("needs a graphical desktop"), said.constData());
}

void TestStartup::unusablePlatformLeftOut_data()
{
    QTest::addColumn<QString>("requested"); // QT_QPA_PLATFORM
    QTest::addColumn<QString>("leftOut");

    QTest::newRow("a typo") << "xbc"
                            << "xbc";
    QTest::newRow("a typo before what works") << "waylnad;xcb"
                                              << "waylnad";
}

// A platform Qt does not have would end the program with Qt's advice to reinstall it: it is left
// out, with a word on standard error, and the window shows where the session can show it.
void TestStartup::unusablePlatformLeftOut()
{
    QFETCH(QString, requested);
    QFETCH(QString, leftOut);
    FakePrograms fake;
    fake.installPing({});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), requested);
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(VELTRAND_BINARY), QStringList());
    QVERIFY(program.waitForStarted());
    const qint64 pid = program.processId();
    const auto running = [&] { return program.state() == QProcess::Running; };
    const bool shown = QTest::qWaitFor([&] { return !running() || programWindow(pid) != 0; }, 20000)
        && running();
    if (running()) {
        program.terminate();
        QVERIFY(program.waitForFinished(10000));
    }
    const QString said = QString::fromLocal8Bit(program.readAllStandardError());
    QVERIFY2(shown, qPrintable(said));
    const QStringList lines
        = said.split(QLatin1Char('\n')).filter(QStringLiteral("out of QT_QPA_PLATFORM"));
    QCOMPARE(lines,
             QStringList { QStringLiteral("Veltrand leaves \"%1\" out of QT_QPA_PLATFORM: Qt has "
                                          "no platform plugin of that name here.")
                               .arg(leftOut) });
}

void TestStartup::closingDuringTheChangeLetsItFinish_data()
{
    QTest::addColumn<QString>("upBody"); // what the reactivation does
    QTest::addColumn<QString>("ended"); // what the program says at its end
    QTest::newRow("reactivated") << "sleep 0.5"
                                 << "\"the profile is changed and reactivated\"";
    QTest::newRow("reactivation refused")
        << "sleep 0.5; echo 'Error: Connection activation failed: no carrier' >&2; exit 4"
        << "\"nmcli con up: exit code 4: Error: Connection activation failed: no carrier\"";
}

void TestStartup::closingDuringTheChangeLetsItFinish()
{
    QFETCH(QString, upBody);
    QFETCH(QString, ended);

    // The built-in servers answer from the fake ping; the fake nmcli lists a profile for every
    // interface of this machine, and no nmcli of the machine can be reached.
    FakePrograms fakes;
    fakes.limitPathTo({ "grep", "dirname", "cat", "sleep", "touch" });
    fakes.installPing({ "223.5.5.5 0.100/0.200/0.300/0.100", "* 10.000/20.000/30.000/5.000" });
    const QString uuid = QLatin1String(Profiles::wiredUuid);
    QByteArray listing;
    for (const QString &device : QDir(QStringLiteral("/sys/class/net"))
                                     .entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System))
        listing += "wired  " + uuid.toLatin1() + "  ethernet  " + device.toLocal8Bit() + '\n';
    // A modification that takes seconds, as it does while an authentication dialog is open.
    fakes.installNmcli(listing,
                       { { "mod", "touch \"$here/modifying\"; sleep 2" }, { "up", upBody } });
    const QDir here(fakes.directory());
    DrivenProgram veltrand;
    veltrand.program = VELTRAND_BINARY;
    veltrand.driver = VELTRAND_USER_DRIVER;
    veltrand.environment = programEnvironment();

    veltrand.run(here.filePath("events"), here.filePath("modifying"), 60000);
    QVERIFY2(veltrand.finished, qPrintable(veltrand.output));
    const QStringList events = fakes.events();
    if (events.contains("driver finds no interface"))
        QSKIP("this machine has no interface with an IPv4 address to choose");
    QCOMPARE(veltrand.exitStatus, QProcess::NormalExit);
    QVERIFY2(veltrand.exitCode == 0, qPrintable(veltrand.output));

    // The reactivation ran after the window had closed, no box came after it, and the program
    // ended after it.
    // The lookup asks for the interface the driver chose.
    const QList<QStringList> calls = fakes.calls("nmcli");
    QCOMPARE(calls.value(0).mid(0, 5), Profiles::deviceCall().mid(0, 5));
    QCOMPARE(calls.mid(1),
             QList<QStringList>({ Profiles::activeCall(), Profiles::readCall(),
                                  Profiles::modification("223.5.5.5"), Profiles::reactivation() }));
    QStringList order;
    for (const QString &event : events) {
        if (event.startsWith("nmcli") || event.startsWith("driver box")
            || event.startsWith("driver closes"))
            order << event;
    }
    QCOMPARE(order,
             QStringList({ "nmcli start", "nmcli end", "nmcli start", "nmcli end", "nmcli start",
                           "nmcli end", "driver box 警告", "nmcli start",
                           "driver closes the window", "nmcli end", "nmcli start", "nmcli end" }));
    QVERIFY2(veltrand.output.contains("the DNS change ended: " + ended),
             qPrintable(veltrand.output));
    // The apply asked the built-in server for a name, and the preloaded name server on loopback
    // answered; nothing the program sent left loopback.
    QVERIFY2(
        veltrand.output.contains("loopbackdns: answers the DNS query to 223.5.5.5 on 127.0.0.1"),
        qPrintable(veltrand.output));
    QVERIFY2(!veltrand.output.contains("loopbackdns: refused"), qPrintable(veltrand.output));
}

void TestStartup::sessionEndOutsideAChangeEndsAtOnce_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM, as at logout") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
    QTest::newRow("SIGINT, Ctrl+C") << int(SIGINT);
}

// With nothing to finish, the program and its keeper end at once, and by the signal, as a
// program without handlers would.
void TestStartup::sessionEndOutsideAChangeEndsAtOnce()
{
    QFETCH(int, signal);
    FakePrograms fake;
    fake.installPing({});
    DrivenProgram veltrand;
    veltrand.program = VELTRAND_BINARY;
    veltrand.environment = programEnvironment();
    veltrand.start(QString(), QString());
    QVERIFY(QTest::qWaitFor([&] { return programWindow(veltrand.pid()) != 0; }, 20000));
    QVERIFY(veltrand.keeperPid() != 0);

    QElapsedTimer clock;
    clock.start();
    QCOMPARE(::kill(pid_t(veltrand.pid()), signal), 0);
    veltrand.wait(10000);
    QVERIFY2(veltrand.finished, qPrintable(veltrand.output));
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(veltrand.exitStatus, QProcess::CrashExit);
    QCOMPARE(veltrand.exitCode, signal);
}

// The window has closed and the change goes on: a new start finds the key held, and the user
// who is looking for the program learns why there is none, and can start it once the change
// has ended.
void TestStartup::startWhileTheChangeFinishesSaysSo()
{
    FakePrograms fakes;
    fakes.limitPathTo({ "grep", "dirname", "cat", "sleep", "touch" });
    fakes.installPing({ "223.5.5.5 0.100/0.200/0.300/0.100", "* 10.000/20.000/30.000/5.000" });
    QByteArray listing;
    for (const QString &device : QDir(QStringLiteral("/sys/class/net"))
                                     .entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System))
        listing += "wired  " + QByteArray(Profiles::wiredUuid) + "  ethernet  "
            + device.toLocal8Bit() + '\n';
    fakes.installNmcli(listing, { { "mod", "touch \"$here/modifying\"; sleep 4" } });
    const QDir here(fakes.directory());
    DrivenProgram first;
    first.program = VELTRAND_BINARY;
    first.driver = VELTRAND_USER_DRIVER;
    first.environment = programEnvironment();
    first.start(here.filePath("events"), here.filePath("modifying"));
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     return fakes.events().contains("driver closes the window")
                         || fakes.events().contains("driver finds no interface");
                 },
                 30000),
             qPrintable(first.outputSoFar()));
    if (fakes.events().contains("driver finds no interface"))
        QSKIP("this machine has no interface with an IPv4 address to choose");
    const QString device = fakes.events()
                               .filter(QRegularExpression(QStringLiteral("^driver applies to")))
                               .value(0)
                               .section(QLatin1Char('"'), 1, 1)
                               .section(QLatin1Char(':'), 0, 0);

    QProcess second;
    QElapsedTimer clock;
    clock.start();
    startProgram(second);
    const QString told
        = "driver reads 正在完成网卡 " + device + " 的DNS设置，请稍候。完成后即可重新打开本程序。";
    QVERIFY2(QTest::qWaitFor([&] { return fakes.events().contains(told); }, 5000),
             qPrintable(fakes.events().join('\n')));
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(fakes.events().contains("driver box 请稍候"));
    // It may have ended already, while the events were read.
    QVERIFY(second.state() == QProcess::NotRunning || second.waitForFinished(10000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QVERIFY(second.readAll().contains("another instance is running"));

    // Once the change has ended, the program ends, and starts again as ever.
    first.wait(30000);
    QVERIFY2(first.finished, qPrintable(first.output));
    QVERIFY2(first.output.contains("the DNS change ended: \"the profile is changed and "
                                   "reactivated\""),
             qPrintable(first.output));
    DrivenProgram again;
    again.program = VELTRAND_BINARY;
    again.environment = programEnvironment();
    again.start(QString(), QString());
    // The window lists the interfaces while it is built: "lo" is always there.
    QVERIFY2(QTest::qWaitFor([&] { return again.outputSoFar().contains("\"lo\""); }, 20000),
             qPrintable(again.outputSoFar()));
    QCOMPARE(::kill(pid_t(again.pid()), SIGTERM), 0);
    again.wait(10000);
    QVERIFY(again.finished);
}

// The main made here has to create a DApplication, because two of the tests cast qApp to it.
VELTRAND_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
