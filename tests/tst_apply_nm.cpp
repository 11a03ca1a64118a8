// SPDX-License-Identifier: GPL-3.0-or-later
// The apply flow against a real NetworkManager. apply-real-nm.sh runs this inside a sandbox that
// has one interface with one active profile; nothing here reaches the machine's own network.
#include "controls.h"
#include "displayserver.h"
#include "drivenprogram.h"
#include "fakeprograms.h"
#include "listbench.h"
#include "listserver.h"
#include "mainwindowprobe.h"
#include "messageboxanswerer.h"
#include "nmclioutput.h"
#include "processwatch.h"
#include "testmain.h"
#include "testruns.h"
#include "twinprofiles.h"

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTimer>

#include <csignal>
#include <memory>

class TestApplyNm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void applyWritesBestServer();
    void failuresLeaveProfileAlone_data();
    void failuresLeaveProfileAlone();
    void unknownProfileIsReported();
    void listArrivingDuringConfirmationWritesNothing();
    void twinNamesChangeOnlyTheActiveProfile();
    void actionDuringTheChange_data();
    void actionDuringTheChange();
    void closingDuringTheChangeLetsItFinish();
    void sessionEndDuringTheChangeLetsItFinish_data();
    void sessionEndDuringTheChangeLetsItFinish();

private:
    // What the apply's boxes say, as MessageBoxAnswerer::describe writes them, for the
    // sandbox's interface.
    QString confirmation() const
    {
        return "warning | window | 警告 | 将重启网络以生效，确认？\n网卡 " + ifname
            + " 的DNS服务器将改为 127.0.0.53。 | Yes No | Yes";
    }
    QString success() const
    {
        return "information | window | 成功 | 重启成功\n网卡 " + ifname
            + " 的DNS服务器已改为 127.0.0.53（域名查询应答 5 毫秒）。 | Ok | Ok";
    }

    QString ifname;
    QString uuid;
};

namespace {
// A configuration value inside the sandbox only: nothing is sent to it.
const char bestServer[] = "127.0.0.53";
const char answered[] = "10.123/11.456/12.789/0.987";

QString dnsOf(const QString &uuid)
{
    return nmcliOutput({ "-g", "ipv4.dns,ipv4.ignore-auto-dns", "con", "show", uuid });
}

// The DNS server in effect on the interface, which only a reactivation changes.
QString dnsInEffect(const QString &ifname)
{
    return nmcliOutput({ "-g", "IP4.DNS", "device", "show", ifname });
}

void setProfileBack(const QString &uuid)
{
    QCOMPARE(
        nmcliOutput({ "con", "mod", uuid, "ipv4.dns", "127.0.0.54", "ipv4.ignore-auto-dns", "no" }),
        QString());
    QCOMPARE(nmcliOutput({ "con", "up", uuid }).left(33),
             QStringLiteral("Connection successfully activated"));
    QCOMPARE(dnsOf(uuid), QStringLiteral("127.0.0.54\nno"));
}

// The program itself, played by the user driver and drawn off the screen, over the built-in
// servers, which answer from a fake ping; the real nmcli takes seconds to modify the profile, as
// it does while an authentication dialog is open, and touches "modifying" in the fakes' folder
// as it begins.
void slowChange(FakePrograms &fakes, DrivenProgram &veltrand)
{
    const QString nmcli = QStandardPaths::findExecutable("nmcli");
    QVERIFY(!nmcli.isEmpty());
    fakes.installPing({ "223.5.5.5 0.100/0.200/0.300/0.100", "* 10.000/20.000/30.000/5.000" });
    fakes.install("nmcli",
                  "[ \"$1 $2\" = 'con mod' ] && { touch \"$here/modifying\"; sleep 2; }\n" + nmcli
                      + " \"$@\"");
    veltrand.program = VELTRAND_BINARY;
    veltrand.driver = VELTRAND_USER_DRIVER;
    // DApplication has cleared the platform from this process's environment.
    veltrand.environment.insert("QT_QPA_PLATFORM", "offscreen");
}

// Runs `action` `delayMs` after "nmcli con mod" has started.
class AtModification : public QObject
{
public:
    AtModification(int delayMs, std::function<void()> action)
        : watch([this, delayMs, action](QProcess *process) {
            if (process->program() != QLatin1String("nmcli")
                || process->arguments().value(1) != QLatin1String("mod"))
                return;
            connect(process, &QProcess::started, this,
                    [this, delayMs, action] { QTimer::singleShot(delayMs, this, action); });
        })
    {
    }

private:
    ProcessWatch watch;
};
} // namespace

void TestApplyNm::initTestCase()
{
    ifname = QString::fromLocal8Bit(qgetenv("VELTRAND_SANDBOX_IFNAME"));
    uuid = QString::fromLocal8Bit(qgetenv("VELTRAND_SANDBOX_UUID"));
    if (ifname.isEmpty() || uuid.isEmpty())
        QSKIP("run through apply-real-nm.sh, which starts the NetworkManager sandbox");
    ListServer::serveThisProcess();
}

void TestApplyNm::applyWritesBestServer()
{
    MainWindow window;
    const Controls controls(window);
    // The box lists the sandbox's one interface with the address its profile gave it.
    const QString entry = ifname + QStringLiteral(":10.200.0.2");
    QCOMPARE(controls.interfaces->currentText(), entry);
    MainWindowProbe(window).setFinishedRun(bestServer, answered);

    MessageBoxAnswerer answerer;
    answerer.answerWith(QMessageBox::Yes);
    controls.apply->click();
    QVERIFY(answerer.waitForBoxes(2, 30000));
    QCOMPARE(answerer.described(), QStringList({ confirmation(), success() }));
    QVERIFY(dnsApplied);
    QCOMPARE(dnsOf(uuid), QStringLiteral("127.0.0.53\nyes"));
    QCOMPARE(nmcliOutput({ "-g", "GENERAL.STATE", "con", "show", uuid }),
             QStringLiteral("activated"));
}

void TestApplyNm::failuresLeaveProfileAlone_data()
{
    QTest::addColumn<QString>("best");
    QTest::addColumn<bool>("shortName");
    QTest::addColumn<QString>("message");

    // The address is literal, so it goes to nmcli, which refuses it for ipv4.dns.
    QTest::newRow("IPv6 server")
        << "::1" << false
        << "warning | window | 错误 | NetworkManager "
           "没有接受对该网络连接的修改，连接保持不变。\nnmcli con mod: exit code 1: Error: Failed "
           "to modify connection 'veltrand-test': ipv4.dns: 1. DNS server address is invalid | "
           "Ok | Ok";
    // grep keeps the line, but its device is another one.
    QTest::newRow("interface name a prefix of the device")
        << bestServer << true
        << "warning | centralWidget | 错误 | 无法获取硬件UUID，请确认选择了正确的网络设备 | Ok | "
           "Ok";
}

void TestApplyNm::failuresLeaveProfileAlone()
{
    QFETCH(QString, best);
    QFETCH(bool, shortName);
    QFETCH(QString, message);

    QCOMPARE(
        nmcliOutput({ "con", "mod", uuid, "ipv4.dns", "127.0.0.54", "ipv4.ignore-auto-dns", "no" }),
        QString());
    MainWindow window;
    const Controls controls(window);
    MainWindowProbe(window).setFinishedRun(best, answered);
    if (shortName)
        controls.setInterfaces({ ifname.chopped(1) + QStringLiteral(":10.200.0.2") });

    MessageBoxAnswerer answerer;
    answerer.answerWith(QMessageBox::Yes);
    controls.apply->click();
    QVERIFY(answerer.waitForBoxes(2, 30000));
    QTest::qWait(300);
    QCOMPARE(answerer.seen().size(), 2);
    QCOMPARE(answerer.describe(1), message);
    QVERIFY(!dnsApplied);
    QCOMPARE(dnsOf(uuid), QStringLiteral("127.0.0.54\nno"));
}

void TestApplyNm::unknownProfileIsReported()
{
    NetworkUtils utils;
    QSignalSpy failed(&utils, &NetworkUtils::changeFailed);
    QSignalSpy succeeded(&utils, &NetworkUtils::restartSuccessed);
    utils.changeDns(QHostAddress(QString::fromLatin1(bestServer)),
                    QStringLiteral("00000000-0000-4000-8000-000000000000"));
    QVERIFY(failed.wait(10000));
    const auto failure = qvariant_cast<StepEnd>(failed.at(0).at(0));
    QCOMPARE(failure.command, QStringLiteral("nmcli con mod"));
    QCOMPARE(failure.kind, StepEnd::Kind::ExitCode);
    QCOMPARE(failure.exitCode, 10);
    QVERIFY2(failure.standardError.startsWith(QStringLiteral("Error: unknown connection")),
             qPrintable(failure.standardError));
    QTest::qWait(300);
    QCOMPARE(failed.size(), 1);
    QCOMPARE(succeeded.size(), 0);
}

void TestApplyNm::listArrivingDuringConfirmationWritesNothing()
{
    QCOMPARE(
        nmcliOutput({ "con", "mod", uuid, "ipv4.dns", "127.0.0.54", "ipv4.ignore-auto-dns", "no" }),
        QString());
    ListBench bench;
    QVERIFY(bench.listening);
    bench.server.enqueue(ListServer::ok("127.0.0.2\n"));
    bench.probe.setFinishedRun(bestServer, answered);
    bench.controls.update->click();

    // The list comes in while the user reads the box; then the user confirms.
    MessageBoxAnswerer answerer;
    answerer.whileOpen([&](const MessageBoxAnswerer::Seen &) {
        QVERIFY(QTest::qWaitFor(
            [&] { return rowAddresses(bench.window) == QStringList { "127.0.0.2" }; }, 10000));
    });
    answerer.answerWith(QMessageBox::Yes);
    bench.controls.apply->click();
    QVERIFY(answerer.waitForBoxes(2, 30000));
    QTest::qWait(500);
    QCOMPARE(answerer.seen().size(), 2);
    QCOMPARE(answerer.describe(1),
             QStringLiteral("warning | window | 请重新测试 | "
                            "服务器列表已更改，测试结果已失效：请重新测试，然后再设置。未作任何更改"
                            "。 | Ok | Ok"));
    QVERIFY(!dnsApplied);
    QCOMPARE(dnsOf(uuid), QStringLiteral("127.0.0.54\nno"));
}

void TestApplyNm::twinNamesChangeOnlyTheActiveProfile()
{
    // nmcli would resolve the shared name to the inactive twin, and bring that one up.
    TwinProfiles twins(ifname, uuid);
    QVERIFY2(twins.error.isEmpty(), qPrintable(twins.error));
    MainWindow window;
    MainWindowProbe(window).setFinishedRun(bestServer, answered);

    MessageBoxAnswerer answerer;
    answerer.answerWith(QMessageBox::Yes);
    Controls(window).apply->click();
    QVERIFY(answerer.waitForBoxes(2, 30000));
    QCOMPARE(answerer.describe(1), success());
    QCOMPARE(dnsOf(twins.activeUuid), QStringLiteral("127.0.0.53\nyes"));
    QCOMPARE(dnsOf(twins.inactiveUuid), QStringLiteral("no"));
    QCOMPARE(twins.onInterface(), twins.activeUuid + QStringLiteral("\n10.200.0.2/24"));
}

void TestApplyNm::actionDuringTheChange_data()
{
    QTest::addColumn<bool>("listArrives"); // else the start button is pressed
    QTest::addColumn<int>("delayMs"); // after "nmcli con mod" began
    for (int delay : { 0, 10, 20, 30, 40, 60 })
        QTest::addRow("start after %d ms", delay) << false << delay;
    for (int delay : { 10, 30, 60 })
        QTest::addRow("list after %d ms", delay) << true << delay;
}

void TestApplyNm::actionDuringTheChange()
{
    QFETCH(bool, listArrives);
    QFETCH(int, delayMs);

    setProfileBack(uuid);
    // A test that starts anyway pings loopback only.
    ListBench bench({ "127.0.0.1" });
    QVERIFY(bench.listening);
    bench.server.enqueue(ListServer::ok("127.0.0.2\n"));
    bench.probe.setFinishedRun(bestServer, answered);
    // Here the change takes some 60 ms; a start after it has ended runs a test.
    bool pressedDuringTheChange = false;
    AtModification press(delayMs, [&] {
        pressedDuringTheChange = bench.probe.changeUnderWay();
        (listArrives ? bench.controls.update : bench.controls.start)->click();
    });

    MessageBoxAnswerer answerer;
    answerer.answerWith(QMessageBox::Yes);
    bench.controls.apply->click();
    const bool succeeded
        = QTest::qWaitFor([&] { return answerer.described().contains(success()); }, 10000);
    QVERIFY(succeeded);
    QTest::qWait(300);
    QVERIFY(QTest::qWaitFor([&] { return !bench.probe.testing(); }, 10000));
    // The change goes on to its end and says so; a start during it waits for it.
    QStringList expected { confirmation(), success() };
    if (!listArrives && pressedDuringTheChange)
        expected << "information | window | 请稍候 | 正在设置DNS服务器，请稍候。 | Ok | Ok";
    // The waiting box may be open when the outcome's box comes on top of it.
    QStringList boxes = answerer.described();
    boxes.sort();
    expected.sort();
    QCOMPARE(boxes, expected);
    QVERIFY(pressedDuringTheChange || delayMs > 0);
    QCOMPARE(dnsOf(uuid), QStringLiteral("127.0.0.53\nyes"));
    QCOMPARE(dnsInEffect(ifname), QStringLiteral("127.0.0.53"));
    QCOMPARE(nmcliOutput({ "-g", "GENERAL.STATE", "con", "show", uuid }),
             QStringLiteral("activated"));
    // A list that arrived, or a test that started afterwards, began a new test, which nothing
    // has applied yet.
    QCOMPARE(dnsApplied, !listArrives && pressedDuringTheChange);
    if (listArrives)
        QCOMPARE(rowAddresses(bench.window), QStringList { "127.0.0.2" });
}

void TestApplyNm::closingDuringTheChangeLetsItFinish()
{
    setProfileBack(uuid);
    FakePrograms fakes;
    DrivenProgram veltrand;
    slowChange(fakes, veltrand);
    const QDir here(fakes.directory());

    veltrand.run(here.filePath("events"), here.filePath("modifying"), 60000);
    QVERIFY2(veltrand.finished, qPrintable(veltrand.output));
    QCOMPARE(veltrand.exitStatus, QProcess::NormalExit);
    QVERIFY2(veltrand.exitCode == 0, qPrintable(veltrand.output));
    QVERIFY2(fakes.events().contains("driver closes the window"),
             qPrintable(fakes.events().join('\n')));
    // Only a built-in address is written here, and only into the sandbox's profile.
    QCOMPARE(dnsOf(uuid), QStringLiteral("223.5.5.5\nyes"));
    QCOMPARE(dnsInEffect(ifname), QStringLiteral("223.5.5.5"));
    QCOMPARE(nmcliOutput({ "-g", "GENERAL.STATE", "con", "show", uuid }),
             QStringLiteral("activated"));
    QVERIFY2(veltrand.output.contains(
                 "the DNS change ended: \"the profile is changed and reactivated\""),
             qPrintable(veltrand.output));
}

void TestApplyNm::sessionEndDuringTheChangeLetsItFinish_data()
{
    QTest::addColumn<int>("signal"); // sent to the program; 0: its display goes instead
    QTest::addColumn<int>("display"); // a DisplayServer::Kind, or -1: none, off the screen
    QTest::newRow("SIGTERM, as logind sends at logout") << int(SIGTERM) << -1;
    QTest::newRow("SIGHUP") << int(SIGHUP) << -1;
    QTest::newRow("the X server is killed") << 0 << int(DisplayServer::X);
    QTest::newRow("the Wayland compositor is killed") << 0 << int(DisplayServer::Wayland);
}

// However the session ends while "nmcli con mod" runs, the profile ends up changed and
// reactivated, and the program's last process ends after that.
void TestApplyNm::sessionEndDuringTheChangeLetsItFinish()
{
    QFETCH(int, signal);
    QFETCH(int, display);

    std::unique_ptr<DisplayServer> screen;
    if (display >= 0) {
        screen = std::make_unique<DisplayServer>(DisplayServer::Kind(display));
        if (!screen->missing.isEmpty())
            QSKIP(qPrintable("needs " + screen->missing));
        QVERIFY2(screen->error.isEmpty(), qPrintable(screen->error));
    }
    setProfileBack(uuid);
    FakePrograms fakes;
    DrivenProgram veltrand;
    slowChange(fakes, veltrand);
    const QDir here(fakes.directory());
    if (screen)
        screen->addTo(veltrand.environment);
    // With a display and no session bus, libdbus would start a bus of its own that outlives the
    // test.
    veltrand.environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");

    veltrand.start(here.filePath("events"), QString()); // the window stays open
    QVERIFY2(QTest::qWaitFor([&] { return QFile::exists(here.filePath("modifying")); }, 30000),
             qPrintable(veltrand.outputSoFar()));
    if (screen)
        screen->kill();
    else
        QCOMPARE(::kill(pid_t(veltrand.pid()), signal), 0);
    veltrand.wait(60000);
    QVERIFY2(veltrand.finished, qPrintable(veltrand.output));

    QCOMPARE(fakes.calls("nmcli").constLast(), QStringList({ "con", "up", uuid }));
    const QStringList events = fakes.events();
    QCOMPARE(events.filter("nmcli end").size(), events.filter("nmcli start").size());
    QCOMPARE(dnsOf(uuid), QStringLiteral("223.5.5.5\nyes"));
    QCOMPARE(dnsInEffect(ifname), QStringLiteral("223.5.5.5"));
    QCOMPARE(nmcliOutput({ "-g", "GENERAL.STATE", "con", "show", uuid }),
             QStringLiteral("activated"));
    if (screen) {
        // Qt's platform ends the program at once; its keeper finishes the change.
        QCOMPARE(veltrand.exitStatus, QProcess::NormalExit);
        QCOMPARE(veltrand.exitCode, 1);
        QVERIFY2(veltrand.output.contains("the DNS change ended: \"the profile is reactivated\""),
                 qPrintable(veltrand.output));
    } else {
        // The program itself finishes it, then ends by the signal.
        QCOMPARE(veltrand.exitStatus, QProcess::CrashExit);
        QCOMPARE(veltrand.exitCode, signal);
        QVERIFY2(veltrand.output.contains(
                     "the DNS change ended: \"the profile is changed and reactivated\""),
                 qPrintable(veltrand.output));
    }
}

VELTRAND_TEST_MAIN(TestApplyNm)
#include "tst_apply_nm.moc"
