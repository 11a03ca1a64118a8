// SPDX-License-Identifier: GPL-3.0-or-later
// The apply flow against a real NetworkManager. apply-real-nm.sh runs this inside a sandbox that
// has one interface with one active profile, and a second interface for a second connection;
// nothing here reaches the machine's own network.
#include "controls.h"
#include "core/changewatcher.h"
#include "core/profiledns.h"
#include "displayserver.h"
#include "drivenprogram.h"
#include "fakeprograms.h"
#include "listbench.h"
#include "listserver.h"
#include "mainwindowprobe.h"
#include "messageboxanswerer.h"
#include "nmclioutput.h"
#include "processwatch.h"
#include "sandboxprofiles.h"
#include "testmain.h"
#include "testruns.h"
#include "twinprofiles.h"

#include <QAction>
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
    void init();
    void applyWritesBestServer();
    void failuresLeaveProfileAlone_data();
    void failuresLeaveProfileAlone();
    void ipv6Servers_data();
    void ipv6Servers();
    void inEffectBesideASecondConnection_data();
    void inEffectBesideASecondConnection();
    void keepingLeavesTheProfileAlone();
    void unknownProfileIsReported_data();
    void unknownProfileIsReported();
    void keeperHearsEveryNmcliStep_data();
    void keeperHearsEveryNmcliStep();
    void listArrivingDuringConfirmationWritesNothing();
    void twinNamesChangeOnlyTheActiveProfile();
    void nameWithALineBreakChangesNothingElse();
    void interfacesNotNetworkManagersAreLeftAlone_data();
    void interfacesNotNetworkManagersAreLeftAlone();
    void vpnOverTheInterfaceKeepsItsSettings();
    void actionDuringTheChange_data();
    void actionDuringTheChange();
    void closingDuringTheChangeLetsItFinish();
    void sessionEndDuringTheChangeLetsItFinish_data();
    void sessionEndDuringTheChangeLetsItFinish();

private:
    // What the apply's boxes say, as MessageBoxAnswerer::describe writes them, for the
    // sandbox's interface.
    QString confirmation(const QString &now = QStringLiteral("没有DNS服务器")) const
    {
        return "warning | window | 警告 | 将重启网络以生效，确认？\n网卡 " + ifname
            + " 的DNS服务器将改为 127.0.0.53。\n现在使用：" + now + " | Yes No | Yes";
    }
    QString success() const
    {
        return "information | window | 成功 | 重启成功\n网卡 " + ifname
            + " 的DNS服务器已改为 127.0.0.53（域名查询应答 5 毫秒）。\n正在使用：127.0.0.53 "
              "是首先使用的DNS服务器。 | Ok | Ok";
    }

    // Applies to the sandbox's interface, confirmed with `confirmationBox`: its own profile is
    // written and reactivated, and the profile `other` reads back as it was.
    void applyChangesOnlyItsOwnProfile(const QString &other, const QString &confirmationBox);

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
    QCOMPARE(SandboxProfiles::set(uuid, { "ipv4.dns", "127.0.0.54", "ipv4.ignore-auto-dns", "no" }),
             QString());
    QCOMPARE(dnsOf(uuid), QStringLiteral("127.0.0.54\nno"));
}

// Applies the run's best server from `window`, confirmed, and waits for the confirmation and
// the box that tells the outcome.
bool applyConfirmed(MainWindow &window, MessageBoxAnswerer &answerer)
{
    MainWindowProbe(window).setFinishedRun(bestServer, answered);
    answerer.answerWith(QMessageBox::Yes);
    Controls(window).apply->click();
    return answerer.waitForBoxes(2, 30000);
}

// What the profile kept before an apply that found it as the sandbox makes it.
const char keptSandboxProfile[] = "ipv4.dns=;ipv4.ignore-auto-dns=no;ipv4.dns-priority=0;"
                                  "ipv6.dns=;ipv6.ignore-auto-dns=no;ipv6.dns-priority=0";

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

// Hears a change as the program's keeper would, each step as the command line it runs.
class StepRecorder : public ChangeWatcher
{
public:
    StepRecorder(const ProcessWatch &watch, const NetworkUtils &utils)
        : watch(watch)
        , utils(utils)
    {
        ChangeWatcher::install(this);
    }
    ~StepRecorder() { ChangeWatcher::install(nullptr); }

    void begun(const QString &uuid, int) override { heard << "begun " + uuid; }
    void stepStarted(qint64 pid) override
    {
        for (const QPointer<QProcess> &process : watch.started()) {
            if (process && process->processId() == pid)
                heard << "step "
                        + (QStringList(process->program()) + process->arguments()).join(' ');
        }
    }
    void ended() override
    {
        heard << (utils.dnsInEffect() ? "ended, the DNS in effect read" : "ended");
    }

    QStringList heard;

private:
    const ProcessWatch &watch;
    const NetworkUtils &utils;
};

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

void TestApplyNm::init()
{
    QCOMPARE(SandboxProfiles::reset(uuid), QString());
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
    // What the profile held, kept in it for an undo.
    QCOMPARE(SandboxProfiles::kept(uuid), QLatin1String(keptSandboxProfile));
}

void TestApplyNm::failuresLeaveProfileAlone_data()
{
    QTest::addColumn<bool>("shortName");
    QTest::addColumn<QStringList>("messages");

    // A prefix of the device's name names no device of NetworkManager's: nothing is asked.
    const QString prefix = qEnvironmentVariable("VELTRAND_SANDBOX_IFNAME").chopped(1);
    QTest::newRow("interface name a prefix of the device")
        << true
        << QStringList { "warning | centralWidget | 错误 | "
                         "无法获取硬件UUID，请确认选择了正确的网络设备\nnmcli "
                         "无法查询网卡的网络连接。\nError: Device '"
                         + prefix + "' not found. | Ok | Ok" };
    QTest::newRow("declined") << false << QStringList { confirmation("127.0.0.54") };
}

void TestApplyNm::failuresLeaveProfileAlone()
{
    QFETCH(bool, shortName);
    QFETCH(QStringList, messages);

    setProfileBack(uuid);
    MainWindow window;
    const Controls controls(window);
    MainWindowProbe(window).setFinishedRun(bestServer, answered);
    if (shortName)
        controls.setInterfaces({ ifname.chopped(1) + QStringLiteral(":10.200.0.2") });

    MessageBoxAnswerer answerer;
    answerer.answerWith(QMessageBox::No);
    controls.apply->click();
    QVERIFY(answerer.waitForBoxes(messages.size(), 30000));
    QTest::qWait(300);
    QCOMPARE(answerer.described(), messages);
    QVERIFY(!dnsApplied);
    QVERIFY(!MainWindowProbe(window).changeUnderWay());
    QCOMPARE(dnsOf(uuid), QStringLiteral("127.0.0.54\nno"));
    QCOMPARE(SandboxProfiles::kept(uuid), QStringLiteral("none"));
}

void TestApplyNm::ipv6Servers_data()
{
    QTest::addColumn<QStringList>("profile"); // set on the sandbox's profile first
    QTest::addColumn<QStringList>("summaries"); // of fd00::99, the best, and 127.0.0.53
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("dns"); // ipv4.dns,ipv6.dns,ipv6.ignore-auto-dns,ipv6.dns-priority
    QTest::addColumn<QString>("first"); // in effect

    const QStringList both { answered, "20.000/21.000/22.000/0.500" };
    const QString device = qEnvironmentVariable("VELTRAND_SANDBOX_IFNAME");
    // At an equal priority NetworkManager would put the profile's IPv4 server first.
    const QString written = "information | window | 成功 | 重启成功\n网卡 " + device
        + " 的DNS服务器已改为 fd00::99（域名查询应答 5 毫秒）。\n正在使用：fd00::99 "
          "是首先使用的DNS服务器。 | Ok | Ok";
    const QString asked = "warning | window | 警告 | 将重启网络以生效，确认？\n网卡 " + device
        + " 的DNS服务器将改为 fd00::99。\n现在使用：127.0.0.54 | Yes No | Yes";
    QTest::newRow("method auto, beside an IPv4 server")
        << QStringList { "ipv4.dns", "127.0.0.54", "ipv6.method", "auto" } << both
        << QStringList { asked, written } << "127.0.0.54\nfd00\\:\\:99\nyes\n99"
        << device + " fd00::99";
    QTest::newRow("method manual, beside an IPv4 server")
        << QStringList { "ipv4.dns", "127.0.0.54",     "ipv6.method",
                         "manual",   "ipv6.addresses", "fd00::2/64" }
        << both << QStringList { asked, written } << "127.0.0.54\nfd00\\:\\:99\nyes\n99"
        << device + " fd00::99";
    // NetworkManager takes no IPv6 server here: the fastest IPv4 server of the run is offered.
    const QString refused = "网卡 " + device
        + " 的网络连接不用 IPv6（ipv6.method disabled），不能使用 IPv6 服务器 fd00::99。";
    QTest::newRow("method disabled: the IPv4 server instead")
        << QStringList() << both
        << QStringList { "warning | window | 警告 | " + refused
                             + "\n改用本次测试中最佳的 IPv4 服务器 "
                               "127.0.0.53？将重启网络以生效。\n网卡 "
                             + device
                             + " 的DNS服务器将改为 127.0.0.53。\n现在使用：没有DNS服务器 | Yes No "
                               "| Yes",
                         "information | window | 成功 | 重启成功\n网卡 " + device
                             + " 的DNS服务器已改为 127.0.0.53（域名查询应答 5 毫秒）。\n正在使用："
                               "127.0.0.53 "
                               "是首先使用的DNS服务器。 | Ok | Ok" }
        << "127.0.0.53\n\nno\n0" << device + " 127.0.0.53";
    QTest::newRow("method disabled, no IPv4 server answered")
        << QStringList() << QStringList { answered, "000/999/999/0" }
        << QStringList { "warning | window | 错误 | " + refused
                         + "\n本次测试中没有应答的 IPv4 服务器，未作任何更改。 | Ok | Ok" }
        << "no\n0"
        << "none";
}

void TestApplyNm::ipv6Servers()
{
    QFETCH(QStringList, profile);
    QFETCH(QStringList, summaries);
    QFETCH(QStringList, boxes);
    QFETCH(QString, dns);
    QFETCH(QString, first);

    QCOMPARE(SandboxProfiles::set(uuid, profile), QString());
    MainWindow window;
    MainWindowProbe(window).setFinishedRun({ "fd00::99", bestServer }, summaries);
    MessageBoxAnswerer answerer;
    answerer.answerWith(QMessageBox::Yes);
    Controls(window).apply->click();
    QVERIFY(answerer.waitForBoxes(boxes.size(), 30000));
    QTest::qWait(300);
    QCOMPARE(answerer.described(), boxes);
    QCOMPARE(nmcliOutput({ "-g", "ipv4.dns,ipv6.dns,ipv6.ignore-auto-dns,ipv6.dns-priority", "con",
                           "show", uuid }),
             dns);
    QCOMPARE(SandboxProfiles::firstInEffect(), first);
}

void TestApplyNm::inEffectBesideASecondConnection_data()
{
    QTest::addColumn<QStringList>("second"); // its IPv4 settings
    QTest::addColumn<QString>("line"); // the success box's last line

    const QStringList own { "ipv4.method", "manual",     "ipv4.addresses", "10.210.0.2/24",
                            "ipv4.dns",    "127.0.0.99", "ipv6.method",    "disabled" };
    const QString behind = "但网卡 " + SecondConnection::ifname()
        + " 上的连接的DNS服务器 127.0.0.99 排在 127.0.0.53 之前。";
    // The profile is reactivated after it, which puts the other connection first.
    QTest::newRow("activated first, with its own DNS")
        << own + QStringList { "ipv4.never-default", "yes" } << behind;
    QTest::newRow("holding the default route")
        << own + QStringList { "ipv4.gateway", "10.210.0.1", "ipv4.never-default", "no" } << behind;
    // What NetworkManager gives a VPN.
    QTest::newRow("a DNS priority of 50")
        << own + QStringList { "ipv4.never-default", "yes", "ipv4.dns-priority", "50" } << behind;
    QTest::newRow("a negative DNS priority")
        << own + QStringList { "ipv4.never-default", "yes", "ipv4.dns-priority", "-1" }
        << "但系统没有使用 127.0.0.53：别的网络连接的DNS服务器优先。";
}

void TestApplyNm::inEffectBesideASecondConnection()
{
    QFETCH(QStringList, second);
    QFETCH(QString, line);

    const SecondConnection other(second);
    QVERIFY2(other.error.isEmpty(), qPrintable(other.error));
    QCOMPARE(other.up(), QString());
    MainWindow window;
    MessageBoxAnswerer answerer;
    QVERIFY(applyConfirmed(window, answerer));
    // "重启成功", the change, and where that leaves the server.
    QCOMPARE(
        answerer.seen().at(1).text.split('\n'),
        QStringList({ "重启成功",
                      "网卡 " + ifname + " 的DNS服务器已改为 127.0.0.53（域名查询应答 5 毫秒）。",
                      line }));
    QCOMPARE(dnsOf(uuid), QStringLiteral("127.0.0.53\nyes"));
}

void TestApplyNm::keepingLeavesTheProfileAlone()
{
    // An 802.1X password is a secret that NetworkManager keeps, and GetSettings leaves out.
    const SecondConnection secret({ "ipv4.method", "manual", "ipv4.addresses", "10.220.0.2/24",
                                    "ipv6.method", "disabled", "802-1x.eap", "md5",
                                    "802-1x.identity", "user", "802-1x.password", "s3cret" });
    QVERIFY2(secret.error.isEmpty(), qPrintable(secret.error));
    const QStringList everything { "--show-secrets", "-t", "con", "show", secret.uuid };
    const QString before = nmcliOutput(everything);
    QVERIFY2(before.contains("802-1x.password:s3cret"), qPrintable(before));

    QCOMPARE(SandboxProfiles::keep(secret.uuid, keptSandboxProfile), QString());
    QCOMPARE(SandboxProfiles::kept(secret.uuid), QLatin1String(keptSandboxProfile));
    // nmcli 1.42 shows nothing of the user data: all it shows is as it was.
    QCOMPARE(nmcliOutput(everything), before);
    // The kept text stays through nmcli's own changes of the profile, and is forgotten when told,
    // the password staying.
    QCOMPARE(nmcliOutput({ "con", "mod", secret.uuid, "ipv4.dns", "127.0.0.9" }), QString());
    QCOMPARE(SandboxProfiles::kept(secret.uuid), QLatin1String(keptSandboxProfile));
    QCOMPARE(SandboxProfiles::keep(secret.uuid, ProfileDns::nothingKept()), QString());
    QCOMPARE(SandboxProfiles::kept(secret.uuid), QStringLiteral("none"));
    QCOMPARE(nmcliOutput({ "--show-secrets", "-g", "802-1x.password", "con", "show", secret.uuid }),
             QStringLiteral("s3cret"));
}

void TestApplyNm::unknownProfileIsReported_data()
{
    QTest::addColumn<bool>("keeps"); // the first apply, which keeps the settings first
    QTest::newRow("later apply") << false;
    QTest::newRow("first apply") << true;
}

void TestApplyNm::unknownProfileIsReported()
{
    QFETCH(bool, keeps);

    NetworkUtils utils;
    QSignalSpy failed(&utils, &NetworkUtils::changeFailed);
    QSignalSpy succeeded(&utils, &NetworkUtils::restartSuccessed);
    ProcessWatch watch([](QProcess *) {});
    ProfileWrite write;
    write.settings = QStringList { "ipv4.dns", bestServer, "ipv4.ignore-auto-dns", "yes" };
    if (keeps)
        write.keep = QLatin1String(keptSandboxProfile);
    utils.changeDns(QStringLiteral("00000000-0000-4000-8000-000000000000"), write);
    QVERIFY(failed.wait(10000));
    const auto failure = qvariant_cast<StepEnd>(failed.at(0).at(0));
    if (keeps) {
        // Nothing is written when the settings could not be kept.
        QCOMPARE(failure.command, QStringLiteral("NetworkManager Update2"));
        QCOMPARE(failure.kind, StepEnd::Kind::BusCall);
        QVERIFY2(failure.errorString.contains(QStringLiteral("No connection with the UUID")),
                 qPrintable(failure.errorString));
        QVERIFY(!watch.last(QStringLiteral("nmcli")));
    } else {
        QCOMPARE(failure.command, QStringLiteral("nmcli con mod"));
        QCOMPARE(failure.kind, StepEnd::Kind::ExitCode);
        QCOMPARE(failure.exitCode, 10);
        QVERIFY2(failure.standardError.startsWith(QStringLiteral("Error: unknown connection")),
                 qPrintable(failure.standardError));
    }
    QTest::qWait(300);
    QCOMPARE(failed.size(), 1);
    QCOMPARE(succeeded.size(), 0);
}

void TestApplyNm::keeperHearsEveryNmcliStep_data()
{
    QTest::addColumn<bool>("undo"); // else an apply that keeps the settings first
    QTest::addColumn<bool>("known"); // the profile
    QTest::newRow("apply") << false << true;
    QTest::newRow("undo") << true << true;
    // Nothing of the profile has changed when its settings cannot be kept: nothing to finish.
    QTest::newRow("keeping fails") << false << false;
}

void TestApplyNm::keeperHearsEveryNmcliStep()
{
    QFETCH(bool, undo);
    QFETCH(bool, known);

    NetworkUtils utils;
    QSignalSpy succeeded(&utils,
                         undo ? &NetworkUtils::autoDnsRestored : &NetworkUtils::restartSuccessed);
    QSignalSpy failed(&utils, undo ? &NetworkUtils::restoreFailed : &NetworkUtils::changeFailed);
    ProcessWatch watch([](QProcess *) {});
    const StepRecorder keeper(watch, utils);
    const QString profile = known ? uuid : QStringLiteral("00000000-0000-4000-8000-000000000000");
    ProfileWrite write;
    const QString server = undo ? QStringLiteral("127.0.0.54") : QLatin1String(bestServer);
    write.settings
        = QStringList { "ipv4.dns", server, "ipv4.ignore-auto-dns", undo ? "no" : "yes" };
    if (undo) {
        write.forget = true;
        utils.restoreDns(profile, write);
    } else {
        write.keep = QLatin1String(keptSandboxProfile);
        utils.changeDns(profile, write);
    }
    QVERIFY(QTest::qWaitFor([&] { return !succeeded.isEmpty() || !failed.isEmpty(); }, 30000));
    QCOMPARE(succeeded.size(), known ? 1 : 0);
    if (!known) {
        QCOMPARE(keeper.heard, QStringList { "ended" });
        return;
    }
    // The D-Bus calls around the steps, the keep, the forget and the read of what is in effect,
    // are NetworkManager's to complete once received: the keeper hears of the nmcli steps only,
    // and of the end once all is done.
    QCOMPARE(keeper.heard,
             QStringList({ "begun " + uuid,
                           "step nmcli con mod " + uuid + " ipv4.dns " + server
                               + " ipv4.ignore-auto-dns " + (undo ? "no" : "yes"),
                           "step nmcli con up " + uuid, "ended, the DNS in effect read" }));
}

void TestApplyNm::listArrivingDuringConfirmationWritesNothing()
{
    setProfileBack(uuid);
    ListBench bench;
    QVERIFY(bench.listening);
    bench.server.enqueue(ListServer::ok("127.0.0.2\n"));
    bench.probe.setFinishedRun(bestServer, answered);

    // The list comes in while the user reads the box; then the user confirms.
    MessageBoxAnswerer answerer;
    answerer.whileOpen([&](const MessageBoxAnswerer::Seen &seen) {
        if (seen.title != QStringLiteral("警告"))
            return;
        bench.controls.update->click();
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
    QCOMPARE(SandboxProfiles::kept(uuid), QStringLiteral("none"));
}

void TestApplyNm::twinNamesChangeOnlyTheActiveProfile()
{
    // nmcli would resolve the shared name to the inactive twin, and bring that one up.
    TwinProfiles twins(ifname, uuid);
    QVERIFY2(twins.error.isEmpty(), qPrintable(twins.error));
    MainWindow window;
    MessageBoxAnswerer answerer;
    QVERIFY(applyConfirmed(window, answerer));
    QCOMPARE(answerer.describe(1), success());
    QCOMPARE(dnsOf(twins.activeUuid), QStringLiteral("127.0.0.53\nyes"));
    QCOMPARE(dnsOf(twins.inactiveUuid), QStringLiteral("no"));
    QCOMPARE(twins.onInterface(), twins.activeUuid + QStringLiteral("\n10.200.0.2/24"));
}

void TestApplyNm::applyChangesOnlyItsOwnProfile(const QString &other,
                                                const QString &confirmationBox)
{
    const QString otherBefore = SandboxProfiles::dnsOf(other);
    const QString otherKept = SandboxProfiles::kept(other);
    MainWindow window;
    MessageBoxAnswerer answerer;
    QVERIFY(applyConfirmed(window, answerer));
    QCOMPARE(answerer.describe(0), confirmationBox);
    QVERIFY2(answerer.describe(1).startsWith("information | window | 成功 | 重启成功\n网卡 "
                                             + ifname + " 的DNS服务器已改为 127.0.0.53"),
             qPrintable(answerer.describe(1)));
    QCOMPARE(dnsOf(uuid), QStringLiteral("127.0.0.53\nyes"));
    QCOMPARE(nmcliOutput({ "-g", "GENERAL.STATE", "con", "show", uuid }),
             QStringLiteral("activated"));
    QCOMPARE(SandboxProfiles::dnsOf(other), otherBefore);
    QCOMPARE(SandboxProfiles::kept(other), otherKept);
}

void TestApplyNm::nameWithALineBreakChangesNothingElse()
{
    // The second interface's profile is named so that, printed raw in nmcli's listing, its
    // first line reads as a line of this interface's, with its own UUID.
    SecondConnection other(
        { "ipv4.method", "manual", "ipv4.addresses", "10.210.0.2/24", "ipv6.method", "disabled" });
    QVERIFY2(other.error.isEmpty(), qPrintable(other.error));
    const QString name = "a " + other.uuid + " ethernet " + ifname + "\nz";
    QCOMPARE(SandboxProfiles::set(other.uuid, { "connection.id", name }), QString());
    QVERIFY(nmcliOutput({ "con", "show" }).contains(other.uuid + " ethernet " + ifname + "\nz"));
    applyChangesOnlyItsOwnProfile(other.uuid, confirmation());
}

void TestApplyNm::interfacesNotNetworkManagersAreLeftAlone_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("address"); // set by hand, as another program would
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<bool>("undo");

    const QString external = qEnvironmentVariable("VELTRAND_SANDBOX_EXTERNAL_IFNAME");
    const QString unmanaged = qEnvironmentVariable("VELTRAND_SANDBOX_UNMANAGED_IFNAME");
    const QString byOthers = "网卡 " + external + " 由其他程序管理，未作任何更改。";
    const QString notManaged = "NetworkManager 不管理网卡 " + unmanaged + "，未作任何更改。";
    QTest::newRow("apply, connected externally") << external << "10.230.0.2" << byOthers << false;
    QTest::newRow("undo, connected externally") << external << "10.230.0.2" << byOthers << true;
    QTest::newRow("apply, unmanaged") << unmanaged << "10.240.0.2" << notManaged << false;
    QTest::newRow("undo, unmanaged") << unmanaged << "10.240.0.2" << notManaged << true;
}

void TestApplyNm::interfacesNotNetworkManagersAreLeftAlone()
{
    QFETCH(QString, device);
    QFETCH(QString, address);
    QFETCH(QString, refusal);
    QFETCH(bool, undo);

    // Taking the stand-in profile of an external device would save it and make NetworkManager
    // manage the device from then on.
    const QDir saved(QStringLiteral("/etc/NetworkManager/system-connections"));
    const QStringList savedBefore = saved.entryList(QDir::Files);
    const QStringList profiles { "-t", "-f", "UUID,DEVICE,STATE", "con", "show" };
    const QString profilesBefore = nmcliOutput(profiles);
    const QString stateBefore = nmcliOutput({ "-g", "GENERAL.STATE", "device", "show", device });
    MainWindow window;
    const Controls controls(window);
    // The chooser offers it, as every interface with an IPv4 address.
    const int index = controls.interfaces->findText(device + ':' + address);
    QVERIFY(index >= 0);
    controls.interfaces->setCurrentIndex(index);
    MainWindowProbe(window).setFinishedRun(bestServer, answered);

    MessageBoxAnswerer answerer;
    answerer.answerWith(QMessageBox::Yes);
    if (undo)
        controls.undo->trigger();
    else
        controls.apply->click();
    QVERIFY(answerer.waitForBoxes(1, 30000));
    QTest::qWait(500);
    QCOMPARE(answerer.described(),
             QStringList { "warning | window | 错误 | " + refusal + " | Ok | Ok" });
    QVERIFY(!MainWindowProbe(window).changeUnderWay());
    QCOMPARE(saved.entryList(QDir::Files), savedBefore);
    QCOMPARE(nmcliOutput(profiles), profilesBefore);
    QCOMPARE(nmcliOutput({ "-g", "GENERAL.STATE", "device", "show", device }), stateBefore);
    QVERIFY(nmcliOutput({ "-g", "IP4.ADDRESS", "device", "show", device })
                .contains(address + QStringLiteral("/24")));
}

void TestApplyNm::vpnOverTheInterfaceKeepsItsSettings()
{
    if (VpnConnection::data().isEmpty())
        QSKIP("needs openvpn and network-manager-openvpn for the sandbox's VPN server");
    // nmcli lists the VPN with this interface, and before the interface's own profile.
    const VpnConnection vpn;
    QVERIFY2(vpn.error.isEmpty(), qPrintable(vpn.error));
    const QString up = vpn.upOver(ifname);
    QVERIFY2(up.isEmpty(), qPrintable(up));
    QVERIFY(nmcliOutput({ "-t", "-f", "UUID,DEVICE", "con", "show", "--active" })
                .startsWith(vpn.uuid + ':' + ifname));
    // The confirmation names the VPN; what is in effect afterwards is the success box's to say.
    applyChangesOnlyItsOwnProfile(
        vpn.uuid,
        QString(confirmation())
            .replace(" | Yes No",
                     "\n网卡 " + ifname
                         + " 上还有 VPN 连接，它的DNS服务器可能优先使用。 | Yes No"));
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
    QStringList expected { confirmation("127.0.0.54"), success() };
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
