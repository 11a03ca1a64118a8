// SPDX-License-Identifier: GPL-3.0-or-later
// The platform the program asks Qt for, by what the session offers and what the user asked for.
#include "app/platformchoice.h"

#include <QTest>

using PlatformChoice::Action;

// Hands PlatformChoice::choose() made-up sessions and checks the action, the platform string and
// the messages that come back. Qt Test runs each test slot once for every row its _data slot adds;
// the slot fetches the columns by name, fills a Session and compares the Choice. One table is
// about which platform wins, the other about the requested entries that are dropped and the line
// reported for each. Displays and installed plugins are plain fields of the Session, so a row can
// describe any desktop. Declaring the metatype lets Action be stored in a data column.
Q_DECLARE_METATYPE(PlatformChoice::Action)

class TestPlatformChoice : public QObject
{
    Q_OBJECT

private slots:
    void choose_data();
    void choose();
    void leftOut_data();
    void leftOut();
};

namespace {
// Debian's Qt platform plugins with qtwayland5, by the names Qt knows them by.
const QList<QByteArray> debianPlugins { "eglfs", "linuxfb", "minimal",     "offscreen",
                                        "vnc",   "wayland", "wayland-egl", "xcb" };

// The expected line quotes the entry as the user wrote it, arguments included, so rows pass the
// whole entry and not just the plugin name.
QString notInstalled(const char *entry)
{
    return QStringLiteral("Veltrand leaves \"%1\" out of QT_QPA_PLATFORM: Qt has no platform "
                          "plugin of that name here.")
        .arg(QLatin1String(entry));
}

// For an entry whose plugin is installed but whose display is absent. A missing plugin is reported
// first: "wayland" with neither plugin nor display expects notInstalled().
QString noDisplay(const char *entry)
{
    return QStringLiteral(
               "Veltrand leaves \"%1\" out of QT_QPA_PLATFORM: its display does not answer.")
        .arg(QLatin1String(entry));
}
} // namespace

void TestPlatformChoice::choose_data()
{
    // Rows must stream their values in this order. The three bools stand side by side, so swapping
    // two of them still compiles and only shifts the meaning of the row.
    QTest::addColumn<QByteArray>("requested");
    QTest::addColumn<bool>("x");
    QTest::addColumn<bool>("wayland");
    QTest::addColumn<bool>("dxcb");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QByteArray>("platform");

    // Stands for an empty request in the first column and for the empty platform that goes with
    // Action::Fail in the last.
    const QByteArray none;
    // Nothing asked for: X where there is one, DTK's own plugin where it is installed.
    QTest::newRow("X, DTK's plugin")
        << none << true << false << true << Action::LoadDxcb << QByteArray("dxcb");
    QTest::newRow("X, no DTK plugin")
        << none << true << false << false << Action::Use << QByteArray("xcb");
    // With both displays there, X wins over Wayland, so the result is the same as with X alone.
    QTest::newRow("X and Wayland, DTK's plugin")
        << none << true << true << true << Action::LoadDxcb << QByteArray("dxcb");
    QTest::newRow("X and Wayland, no DTK plugin")
        << none << true << true << false << Action::Use << QByteArray("xcb");
    // DTK's plugin crashes without an X server: Wayland alone never loads it.
    QTest::newRow("Wayland only, DTK's plugin")
        << none << false << true << true << Action::Use << QByteArray("wayland");
    QTest::newRow("Wayland only") << none << false << true << false << Action::Use
                                  << QByteArray("wayland");
    // Without a display the choice fails, although "offscreen" is among the plugins: it is used on
    // request, not as a fallback.
    QTest::newRow("no display") << none << false << false << false << Action::Fail << none;
    QTest::newRow("no display, DTK's plugin")
        << none << false << false << true << Action::Fail << none;

    // The user's choice wins where it can work.
    QTest::newRow("wayland asked, both there")
        << QByteArray("wayland") << true << true << true << Action::Use << QByteArray("wayland");
    // An explicit xcb stays plain xcb even with DTK's plugin installed; dxcb is preferred only
    // when the request leaves nothing usable.
    QTest::newRow("xcb asked, X there")
        << QByteArray("xcb") << true << true << true << Action::Use << QByteArray("xcb");
    // Offscreen needs neither X nor Wayland, so it passes with both flags false.
    QTest::newRow("offscreen asked, no display") << QByteArray("offscreen") << false << false
                                                 << true << Action::Use << QByteArray("offscreen");
    // Only the part before the colon is matched against the plugins; the entry is handed on whole.
    QTest::newRow("arguments kept") << QByteArray("xcb:nograb") << true << false << false
                                    << Action::Use << QByteArray("xcb:nograb");
    // The same platform as in the first row but another action: asked for by name it is Use,
    // picked by default it is LoadDxcb.
    QTest::newRow("dxcb asked, installed")
        << QByteArray("dxcb") << true << false << true << Action::Use << QByteArray("dxcb");
    // … and gives way where it cannot.
    QTest::newRow("xcb asked, Wayland only")
        << QByteArray("xcb") << false << true << true << Action::Use << QByteArray("wayland");
    QTest::newRow("wayland asked, X only")
        << QByteArray("wayland") << true << false << false << Action::Use << QByteArray("xcb");
    // The test slot adds "dxcb" to the plugins only when the flag is set, so here the entry is
    // dropped and the default for X without DTK's plugin applies.
    QTest::newRow("dxcb asked, not installed")
        << QByteArray("dxcb") << true << false << false << Action::Use << QByteArray("xcb");
    QTest::newRow("xcb asked, no display")
        << QByteArray("xcb") << false << false << true << Action::Fail << none;
    // DTK's plugin crashes where it finds no X server, instead of saying that there is none.
    QTest::newRow("dxcb asked, installed, no display")
        << QByteArray("dxcb") << false << false << true << Action::Fail << none;
    // A list keeps the entries that can work, in the user's order.
    QTest::newRow("list, Wayland only") << QByteArray("xcb;wayland") << false << true << true
                                        << Action::Use << QByteArray("wayland");
    // All usable entries are passed on, not just the first, and Wayland stays in front although X
    // comes first by default.
    QTest::newRow("list, both there") << QByteArray("wayland;xcb") << true << true << false
                                      << Action::Use << QByteArray("wayland;xcb");
    QTest::newRow("list, nothing works")
        << QByteArray("wayland;xcb") << false << false << false << Action::Fail << none;
    // A platform Qt does not have would end the program before it could say anything.
    QTest::newRow("typo, X there")
        << QByteArray("waylnad") << true << true << false << Action::Use << QByteArray("xcb");
    // Once the typo is dropped nothing is left, so the outcome equals that of an empty request,
    // LoadDxcb included.
    QTest::newRow("typo, DTK's plugin")
        << QByteArray("xbc") << true << false << true << Action::LoadDxcb << QByteArray("dxcb");
    // The surviving entry beats the default: X is there, yet the result is wayland and not xcb.
    QTest::newRow("typo in a list") << QByteArray("xbc;wayland") << true << true << false
                                    << Action::Use << QByteArray("wayland");
    // Names match without regard to case, and the user's spelling is what comes back.
    QTest::newRow("named as Qt reads it")
        << QByteArray("Wayland") << false << true << false << Action::Use << QByteArray("Wayland");
}

void TestPlatformChoice::choose()
{
    QFETCH(QByteArray, requested);
    QFETCH(bool, x);
    QFETCH(bool, wayland);
    QFETCH(bool, dxcb);
    QFETCH(Action, action);
    QFETCH(QByteArray, platform);

    PlatformChoice::Session session;
    session.requested = requested;
    session.x = x;
    session.wayland = wayland;
    session.dxcb = dxcb;
    session.plugins = debianPlugins;
    // The session states DTK's plugin twice, as a flag and in the list of plugins; both have to
    // agree for a row to describe a real installation.
    if (dxcb)
        session.plugins << "dxcb";
    const PlatformChoice::Choice choice = PlatformChoice::choose(session);
    // Compared as int, so a mismatch is printed as two numbers. A failed comparison ends the slot,
    // so the platform is compared only once the action is right.
    QCOMPARE(int(choice.action), int(action));
    QCOMPARE(choice.platform, platform);
}

void TestPlatformChoice::leftOut_data()
{
    QTest::addColumn<QByteArray>("requested");
    QTest::addColumn<bool>("x");
    QTest::addColumn<bool>("wayland");
    QTest::addColumn<QList<QByteArray>>("plugins");
    QTest::addColumn<QByteArray>("platform"); // empty: no display at all
    QTest::addColumn<QStringList>("lines"); // for standard error, one for each entry left out

    // With this list "wayland" counts as not installed even in rows where a Wayland display
    // answers.
    const QList<QByteArray> withoutWayland { "offscreen", "xcb" };
    // The .deb does not pull in qtwayland5.
    QTest::newRow("wayland not installed")
        << QByteArray("wayland") << true << true << withoutWayland << QByteArray("xcb")
        << QStringList { notInstalled("wayland") };
    // The messages are also returned when the choice fails, in the order of the request.
    QTest::newRow("nothing installed works, no display")
        << QByteArray("wayland;xbc") << false << false << withoutWayland << QByteArray()
        << QStringList { notInstalled("wayland"), notInstalled("xbc") };
    QTest::newRow("typo") << QByteArray("wayalnd") << true << false << debianPlugins
                          << QByteArray("xcb") << QStringList { notInstalled("wayalnd") };
    // The plugin is looked up as "vnc", but the line repeats the entry with its arguments.
    QTest::newRow("arguments of a platform not installed")
        << QByteArray("vnc:size=800x600") << true << false << withoutWayland << QByteArray("xcb")
        << QStringList { notInstalled("vnc:size=800x600") };
    QTest::newRow("display that does not answer")
        << QByteArray("xcb") << false << true << debianPlugins << QByteArray("wayland")
        << QStringList { noDisplay("xcb") };
    // Of four entries, wayland has a plugin but no display and xbc has no plugin; xcb and
    // offscreen remain and are joined again with a semicolon. The lines follow the order of the
    // entries.
    QTest::newRow("one line for each entry left out")
        << QByteArray("wayland;xbc;xcb;offscreen") << true << false << debianPlugins
        << QByteArray("xcb;offscreen") << QStringList { noDisplay("wayland"), notInstalled("xbc") };
    QTest::newRow("nothing left out") << QByteArray("xcb;wayland") << true << true << debianPlugins
                                      << QByteArray("xcb;wayland") << QStringList();
    // The default follows the display alone: wayland is expected although this list has no such
    // plugin. No line is due, since lines are only for entries the user named.
    QTest::newRow("nothing asked for") << QByteArray() << false << true << withoutWayland
                                       << QByteArray("wayland") << QStringList();
    // Splitting ";xcb;" gives an empty entry on either side. They vanish without a line and leave
    // no stray semicolons in the platform.
    QTest::newRow("empty entries") << QByteArray(";xcb;") << true << false << debianPlugins
                                   << QByteArray("xcb") << QStringList();
}

void TestPlatformChoice::leftOut()
{
    QFETCH(QByteArray, requested);
    QFETCH(bool, x);
    QFETCH(bool, wayland);
    QFETCH(QList<QByteArray>, plugins);
    QFETCH(QByteArray, platform);
    QFETCH(QStringList, lines);

    PlatformChoice::Session session;
    session.requested = requested;
    session.x = x;
    session.wayland = wayland;
    session.plugins = plugins;
    const PlatformChoice::Choice choice = PlatformChoice::choose(session);
    // The action follows from the platform column: empty means Fail, anything else Use. LoadDxcb
    // is not expected here, as no row lists DTK's plugin.
    QCOMPARE(int(choice.action), int(platform.isEmpty() ? Action::Fail : Action::Use));
    QCOMPARE(choice.platform, platform);
    QCOMPARE(choice.leftOut, lines);
}

// Runs on a QCoreApplication, which loads no platform plugin, so the test itself needs no display.
QTEST_GUILESS_MAIN(TestPlatformChoice)
#include "tst_platformchoice.moc"
