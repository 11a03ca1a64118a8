// SPDX-License-Identifier: GPL-3.0-or-later
// The platform the program asks Qt for, by what the session offers and what the user asked for.
#include "app/platformchoice.h"

#include <QTest>

using PlatformChoice::Action;

Q_DECLARE_METATYPE(PlatformChoice::Action)

class TestPlatformChoice : public QObject
{
    Q_OBJECT

private slots:
    void choose_data();
    void choose();
};

void TestPlatformChoice::choose_data()
{
    QTest::addColumn<QByteArray>("requested");
    QTest::addColumn<bool>("x");
    QTest::addColumn<bool>("wayland");
    QTest::addColumn<bool>("dxcb");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QByteArray>("platform");

    const QByteArray none;
    // Nothing asked for: X where there is one, DTK's own plugin where it is installed.
    QTest::newRow("X, DTK's plugin")
        << none << true << false << true << Action::LoadDxcb << QByteArray("dxcb");
    QTest::newRow("X, no DTK plugin")
        << none << true << false << false << Action::Use << QByteArray("xcb");
    QTest::newRow("X and Wayland, DTK's plugin")
        << none << true << true << true << Action::LoadDxcb << QByteArray("dxcb");
    QTest::newRow("X and Wayland, no DTK plugin")
        << none << true << true << false << Action::Use << QByteArray("xcb");
    // DTK's plugin crashes without an X server: Wayland alone never loads it.
    QTest::newRow("Wayland only, DTK's plugin")
        << none << false << true << true << Action::Use << QByteArray("wayland");
    QTest::newRow("Wayland only") << none << false << true << false << Action::Use
                                  << QByteArray("wayland");
    QTest::newRow("no display") << none << false << false << false << Action::Fail << none;
    QTest::newRow("no display, DTK's plugin")
        << none << false << false << true << Action::Fail << none;

    // The user's choice wins where it can work.
    QTest::newRow("wayland asked, both there")
        << QByteArray("wayland") << true << true << true << Action::Use << QByteArray("wayland");
    QTest::newRow("xcb asked, X there")
        << QByteArray("xcb") << true << true << true << Action::Use << QByteArray("xcb");
    QTest::newRow("offscreen asked, no display") << QByteArray("offscreen") << false << false
                                                 << true << Action::Use << QByteArray("offscreen");
    QTest::newRow("arguments kept") << QByteArray("xcb:nograb") << true << false << false
                                    << Action::Use << QByteArray("xcb:nograb");
    QTest::newRow("dxcb asked, installed")
        << QByteArray("dxcb") << true << false << true << Action::Use << QByteArray("dxcb");
    // … and gives way where it cannot.
    QTest::newRow("xcb asked, Wayland only")
        << QByteArray("xcb") << false << true << true << Action::Use << QByteArray("wayland");
    QTest::newRow("wayland asked, X only")
        << QByteArray("wayland") << true << false << false << Action::Use << QByteArray("xcb");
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
    QTest::newRow("list, both there") << QByteArray("wayland;xcb") << true << true << false
                                      << Action::Use << QByteArray("wayland;xcb");
    QTest::newRow("list, nothing works")
        << QByteArray("wayland;xcb") << false << false << false << Action::Fail << none;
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
    const PlatformChoice::Choice choice = PlatformChoice::choose(session);
    QCOMPARE(int(choice.action), int(action));
    QCOMPARE(choice.platform, platform);
}

QTEST_GUILESS_MAIN(TestPlatformChoice)
#include "tst_platformchoice.moc"
