// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up: single instance, application metadata, about dialog, fixed and centred window.
#include "app/startup.h"
#include "drivenprogram.h"
#include "fakeprograms.h"
#include "mainwindowprobe.h"
#include "testmain.h"

#include <DAboutDialog>
#include <DApplication>

#include <QDir>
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
    void closingDuringTheChangeLetsItFinish_data();
    void closingDuringTheChangeLetsItFinish();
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

void TestStartup::closingDuringTheChangeLetsItFinish_data()
{
    QTest::addColumn<QString>("upBody");
    QTest::addColumn<QString>("ended"); // what the program says at its end
    QTest::newRow("reactivated") << "sleep 0.5"
                                 << "\"the profile is changed and reactivated\"";
    QTest::newRow("reactivation refused")
        << "sleep 0.5; echo 'Error: Connection activation failed: no carrier' >&2; exit 4"
        << "\"nmcli con up exited with 4: Error: Connection activation failed: no carrier\"";
}

void TestStartup::closingDuringTheChangeLetsItFinish()
{
    QFETCH(QString, upBody);
    QFETCH(QString, ended);

    // The built-in servers answer from the fake ping; the fake nmcli lists a profile for every
    // interface of this machine, and no nmcli of the machine can be reached.
    FakePrograms fakes;
    fakes.limitPathTo({ "grep", "dirname", "sleep", "touch" });
    fakes.install("ping",
                  "case ${*: -1} in\n"
                  "223.5.5.5) rtt=0.100/0.200/0.300/0.100 ;;\n"
                  "*) rtt=10.000/20.000/30.000/5.000 ;;\n"
                  "esac\n"
                  "echo \"--- ${*: -1} ping statistics ---\"\n"
                  "echo '3 packets transmitted, 3 received, 0% packet loss'\n"
                  "echo \"rtt min/avg/max/mdev = $rtt ms\"");
    const QString uuid = "0b2f3c1e-1111-4a2b-9c3d-5e6f7a8b9c0d";
    // A modification that takes seconds, as it does while an authentication dialog is open.
    fakes.install("nmcli",
                  "case \"$1 $2\" in\n"
                  "'con show')\n"
                  "    for device in /sys/class/net/*; do\n"
                  "        printf 'wired  "
                      + uuid
                      + "  ethernet  %s\\n' \"${device##*/}\"\n"
                        "    done ;;\n"
                        "'con mod') touch \"$here/modifying\"; sleep 2 ;;\n"
                        "'con up') "
                      + upBody
                      + " ;;\n"
                        "*) exit 99 ;;\n"
                        "esac");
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
    QCOMPARE(fakes.calls("nmcli"),
             QList<QStringList>(
                 { { "con", "show" },
                   { "con", "mod", uuid, "ipv4.dns", "223.5.5.5", "ipv4.ignore-auto-dns", "yes" },
                   { "con", "up", uuid } }));
    QStringList order;
    for (const QString &event : events) {
        if (event.startsWith("nmcli") || event.startsWith("driver box")
            || event.startsWith("driver closes"))
            order << event;
    }
    QCOMPARE(order,
             QStringList({ "driver box 警告", "nmcli start", "nmcli end", "nmcli start",
                           "driver closes the window", "nmcli end", "nmcli start", "nmcli end" }));
    QVERIFY2(veltrand.output.contains("the DNS change ended: " + ended),
             qPrintable(veltrand.output));
}

VELTRAND_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
