// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up: single instance, application metadata, about dialog, fixed and centred window.
#include "app/startup.h"
#include "mainwindowprobe.h"
#include "testmain.h"

#include <DAboutDialog>
#include <DApplication>

#include <QElapsedTimer>
#include <QProcess>
#include <QScreen>

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void secondInstanceLeavesFirstRunning();
    void applicationDescription();
    void windowIsFixedAndCentred();
    void withoutDisplay_data();
    void withoutDisplay();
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

void TestStartup::applicationDescription()
{
    auto *app = qobject_cast<Dtk::Widget::DApplication *>(qApp);
    qputenv("VELTRAND_WEBSITE", "https://example.org/veltrand");
    Startup::describeApplication(*app);
    QCOMPARE(app->applicationName(), QStringLiteral("Veltrand"));
    QCOMPARE(app->applicationVersion(), QStringLiteral("1.2"));
    QCOMPARE(app->applicationDescription(), QStringLiteral("Veltrand is...\n"));

    Dtk::Widget::DAboutDialog *about = app->aboutDialog();
    QVERIFY(about);
    QCOMPARE(about->websiteLink(), QStringLiteral("https://example.org/veltrand"));
    QCOMPARE(about->websiteName(), QStringLiteral("https://example.org/veltrand"));
    QCOMPARE(about->productName(), QStringLiteral("Veltrand"));
    QCOMPARE(about->version(), QStringLiteral("1.2"));
    QCOMPARE(about->description(), QStringLiteral("Veltrand is...\n"));
    QVERIFY(about->companyLogo());
    QCOMPARE(about->companyLogo()->size(), QSize(50, 50));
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

void TestStartup::withoutDisplay_data()
{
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
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    QVERIFY2(said.contains("needs a graphical desktop"), said.constData());
}

VELTRAND_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
