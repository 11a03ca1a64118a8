// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up: single instance, application metadata, about dialog, fixed and centred window.
#include "app/startup.h"
#include "mainwindowprobe.h"
#include "testmain.h"

#include <DAboutDialog>
#include <DApplication>
#include <DTitlebar>

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QTimer>

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void secondInstanceLeavesFirstRunning();
    void loadsOnlyWhatItUses();
    void applicationDescription();
    void aboutDialogWhenAsked();
    void windowIsFixedAndCentred();
};

namespace {
QProcessEnvironment programEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"),
               QStringLiteral("xcb")); // DApplication clears ours
    return env;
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
    second.setProcessEnvironment(programEnvironment());
    second.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    second.start(QStringLiteral(VELTRAND_BINARY), QStringList());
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

void TestStartup::loadsOnlyWhatItUses()
{
    QProcess program;
    program.setProcessEnvironment(programEnvironment());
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
            return search.waitForFinished(5000) && search.exitCode() == 0;
        },
        20000));
    QTest::qWait(300);
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray loaded = maps.readAll();
    program.terminate();
    QVERIFY(program.waitForFinished(10000));

    // The diagram's reader, and no other image reader; nothing of OpenGL's drivers, which a
    // window drawn by the CPU never uses.
    QVERIFY(loaded.contains("/imageformats/libqjpeg.so"));
    for (const char *unused :
         { "/imageformats/libqgif.so", "/imageformats/libqico.so", "/imageformats/libqsvg.so",
           "libQt5Svg.so", "/xcbglintegrations/", "_dri.so", "libLLVM" })
        QVERIFY2(!loaded.contains(unused), unused);
}

void TestStartup::applicationDescription()
{
    auto *app = qobject_cast<Dtk::Widget::DApplication *>(qApp);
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
    QAction *about = nullptr;
    // DTK adds its entries when the menu first opens.
    QTimer::singleShot(200, menu, [menu, &about] {
        for (QAction *action : menu->actions()) {
            if (action->text() == QLatin1String("About"))
                about = action;
        }
        menu->close();
    });
    QVERIFY(QMetaObject::invokeMethod(window.titlebar(), "showMenu"));
    QVERIFY2(about, "the menu has no About");
    about->trigger();
}
} // namespace

void TestStartup::aboutDialogWhenAsked()
{
    auto *app = qobject_cast<Dtk::Widget::DApplication *>(qApp);
    qputenv("VELTRAND_WEBSITE", "https://example.org/veltrand");
    Startup::describeApplication(*app);
    MainWindow window;
    Startup::presentWindow(window);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Nothing of it is made before the user asks for it.
    QVERIFY(!app->aboutDialog());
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
    QCOMPARE(window.minimumSize(), window.sizeHint());
    QCOMPARE(window.maximumSize(), window.sizeHint());

    // A user's drag cannot change it.
    window.resize(window.width() + 200, window.height() + 100);
    QCOMPARE(window.size(), window.sizeHint());

    const QRect screen = window.screen()->geometry();
    const QPoint offset = window.frameGeometry().center() - screen.center();
    QVERIFY2(qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1,
             qPrintable(QStringLiteral("off centre by %1,%2").arg(offset.x()).arg(offset.y())));
}

VELTRAND_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
