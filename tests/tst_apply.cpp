// SPDX-License-Identifier: GPL-3.0-or-later
// The apply button: its guards, the profile lookup through the real shell, and the
// reconfiguration, against a fake nmcli. PATH holds only the fakes and a few tools, so the
// machine's own nmcli can never be reached from here.
#include "applybench.h"
#include "controls.h"
#include "core/pingsummary.h"
#include "debugcapture.h"
#include "listserver.h"
#include "mainwindowprobe.h"
#include "processes.h"
#include "processwatch.h"
#include "testmain.h"
#include "testruns.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>

#include <memory>
#include <unistd.h>

class TestApply : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void guards_data();
    void guards();
    void confirmationDeclined();
    void confirmedApply();
    void reconfigurationFails_data();
    void reconfigurationFails();
    void lookup_data();
    void lookup();
    void notNetworkManagersToChange_data();
    void notNetworkManagersToChange();
    void vpnOverTheDevice();
    void profileNotRead_data();
    void profileNotRead();
    void injectedNamesAreOnlySearched_data();
    void injectedNamesAreOnlySearched();
    void overlappingPresses_data();
    void overlappingPresses();
    void retryAfterFailureShowsOneSuccess();
    void resetMidway_data();
    void resetMidway();
    void actionInTheTurnAfterAStep_data();
    void actionInTheTurnAfterAStep();
    void appliesAgainAfterANewTest();
    void windowClosedMidway_data();
    void windowClosedMidway();
    void hangingLookupEndsWholePipeline_data();
    void hangingLookupEndsWholePipeline();
    void testReplacedDuringConfirmation_data();
    void testReplacedDuringConfirmation();
    void resetDuringSuccessBox();
    void lookupShellCannotStart();
};

namespace {
using Profiles::listing;
using Profiles::vethUuid;
using Profiles::wiredUuid;
const QString bestServer = QLatin1String(ApplyBench::bestServer);
const QString answered = QLatin1String(ApplyBench::answered);
const char uuidWarning[] = "warning | centralWidget | 错误 | "
                           "无法获取硬件UUID，请确认选择了正确的网络设备 | Ok | Ok";
// What the apply's boxes say, the interface and the server named under the first sentence.
// The fake nmcli's profile has a server of its own; no NetworkManager answers on the bus here, so
// nothing can be kept for an undo, and what is in effect is unknown.
QString confirmationText(const QString &device = QStringLiteral("eth0"))
{
    return "将重启网络以生效，确认？\n网卡 " + device
        + " 的DNS服务器将改为 114.114.114.114。\n现在使用：192.0.2.53\n"
          "无法保存现在的DNS设置，之后不能恢复它们。";
}
QString confirmation(const QString &device = QStringLiteral("eth0"))
{
    return "warning | window | 警告 | " + confirmationText(device) + " | Yes No | Yes";
}
// The stand-in of every test answers the server's name query in 5 ms.
QString successText(const QString &device = QStringLiteral("eth0"))
{
    return "重启成功\n网卡 " + device
        + " 的DNS服务器已改为 114.114.114.114（域名查询应答 5 "
          "毫秒）。\n无法从 NetworkManager 读取正在使用的DNS服务器。";
}
QString success(const QString &device = QStringLiteral("eth0"))
{
    return "information | window | 成功 | " + successText(device) + " | Ok | Ok";
}
const char replaced[] = "warning | window | 请重新测试 | "
                        "服务器列表已更改，测试结果已失效：请重新测试，然后再设置。未作任何更改。 "
                        "| Ok | Ok";
const char busy[] = "information | window | 请稍候 | 正在设置DNS服务器，请稍候。 | Ok | Ok";
const char applied[]
    = "information | window | 请重新测试 | 您已经设置过了，请重新测试一遍。 | Ok | Ok";
const char undoConfirmation[]
    = "warning | window | 警告 | 网卡 eth0 "
      "的DNS服务器将恢复为自动获取，它的网络连接将重启，确认？\n现在使用：192.0.2.53\n"
      "无法读取之前保存的DNS设置，只能恢复为自动获取。 | Yes No | No";
const char restored[] = "information | window | 成功 | "
                        "已恢复自动获取DNS\n无法从 NetworkManager 读取正在使用的DNS服务器。 | Ok | "
                        "Ok";

// Shell code for a fake nmcli step that, like the real one in a Chinese session, speaks Chinese
// unless the program asked for the C locale's messages; it then fails with `exitCode`.
QString translated(const QString &english, const QString &chinese, int exitCode)
{
    return "if [ \"$LC_ALL\" = C.UTF-8 ]; then echo '" + english + "' >&2; else echo '" + chinese
        + "' >&2; fi; exit " + QString::number(exitCode);
}

const QStringList deviceCall = Profiles::deviceCall();
const QStringList activeCall = Profiles::activeCall();
const QStringList readCall = Profiles::readCall();
const QStringList reactivation = Profiles::reactivation();
const QStringList restoreCall = Profiles::restoration();
QStringList modification(const QString &uuid = QLatin1String(wiredUuid))
{
    return Profiles::modification(bestServer, uuid);
}

// The processes the window has started and not yet let go.
QList<QProcess *> processesOf(const MainWindow &window)
{
    // Direct children only: the lookup's shell is one, the nmcli steps after it are not, so a
    // whole successful apply adds exactly one process to this list.
    return window.findChildren<QProcess *>(QString(), Qt::FindDirectChildrenOnly);
}

// Runs `action` from an event posted at high priority: ahead of every queued call already waiting,
// in the very turn of the event loop that follows.
class HighPriorityAction : public QObject
{
public:
    // Must be set before post(), since calling an empty std::function throws.
    std::function<void()> action;
    void post()
    {
        // The event queue takes ownership of the event. It is sorted by priority, so this event
        // overtakes calls queued at normal priority even if they were posted earlier.
        QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::HighEventPriority);
    }

protected:
    bool event(QEvent *event) override
    {
        // Other events, such as queued calls and deferred deletion, still need QObject's own
        // handling.
        if (event->type() != QEvent::User)
            return QObject::event(event);
        action();
        return true;
    }
};

using Bench = ApplyBench;

// A step that never ends by itself: it meets the shortened time limit of its test.
const QString hangs = QStringLiteral("exec sleep 30");
const int shortStepLimitMs = 1000;

// The state the window is in when apply is pressed; guards() turns each value into calls on the
// probe.
enum class Before { FirstRun, LaterRun, NoRun, Applied, NoAnswer, NoAddress, NoInterface };
} // namespace

// addColumn<Before>() and QFETCH need the type known to QMetaType. The macro specialises a
// template of Qt's, so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Before)

void TestApply::initTestCase()
{
    ListServer::serveThisProcess();
}

// The limits are static, so the 1000 ms and 500 ms that two of the tests set would still hold in
// the tests after them. QtTest calls this after every data row, a failed one included.
void TestApply::cleanup()
{
    MainWindowProbe::restoreTimeLimits();
}

void TestApply::guards_data()
{
    QTest::addColumn<Before>("before");
    QTest::addColumn<QString>("expected");

    const QString duringRun = "warning | centralWidget | 错误 | 请先qingdai | Ok | Ok";
    QTest::newRow("during the first run") << Before::FirstRun << duringRun;
    QTest::newRow("during a later run") << Before::LaterRun << duringRun;
    QTest::newRow("before any run")
        << Before::NoRun << "warning | centralWidget | 错误 | 请先进行测试 | Ok | Ok";
    QTest::newRow("after a success")
        << Before::Applied
        << "information | window | 请重新测试 | 您已经设置过了，请重新测试一遍。 | Ok | Ok";
    QTest::newRow("no server answered")
        << Before::NoAnswer << "warning | window | 错误 | 没有服务器应答，未作任何更改。 | Ok | Ok";
    QTest::newRow("best server is not an address")
        << Before::NoAddress
        << "warning | window | 错误 | 最优服务器不是IP地址，未作任何更改。 | Ok | Ok";
    // No interface has an IPv4 address: nothing to look up.
    QTest::newRow("empty interface box")
        << Before::NoInterface
        << "warning | window | 错误 | 没有可用的网卡，未作任何更改。 | Ok | Ok";
}

// Puts the window into the row's state, presses once and expects a single box, with no process
// started and no nmcli call. The bench starts with a result that could be applied, so each case
// spoils just one condition.
void TestApply::guards()
{
    QFETCH(Before, before);
    QFETCH(QString, expected);

    Bench bench;
    bench.installNmcli();
    MainWindowProbe &probe = *bench.probe;
    switch (before) {
    // FirstRun drops the bench's result before it sets the flag, while LaterRun keeps it: a usable
    // result from the earlier run must not let an apply through while a new one is going on.
    case Before::FirstRun:
        probe.resetTest();
        probe.setTesting(true);
        break;
    case Before::LaterRun:
        probe.setTesting(true);
        break;
    case Before::NoRun:
        probe.resetTest();
        break;
    case Before::Applied:
        dnsApplied = true;
        break;
    // NoAnswer and NoAddress spoil one half of the result each: a valid address with the value of
    // a failed ping, then a good value with a host name in place of an address.
    case Before::NoAnswer:
        probe.setFinishedRun(bestServer, PingSummary::failureValue());
        break;
    case Before::NoAddress:
        probe.setFinishedRun("dns.example", answered);
        break;
    case Before::NoInterface:
        bench.setInterface(QString());
        break;
    }
    // Taken before the press and compared as pointers, so a process that is replaced by another
    // shows as well, which a mere count would miss.
    const QList<QProcess *> processes = processesOf(*bench.window);

    bench.apply();
    QTest::qWait(100);
    QCOMPARE(bench.boxes(), QStringList { expected });
    QCOMPARE(processesOf(*bench.window), processes);
    QCOMPARE(bench.nmcliCalls(), QList<QStringList>());
}

void TestApply::confirmationDeclined()
{
    Bench bench;
    bench.installNmcli();
    const QList<QProcess *> processes = processesOf(*bench.window);

    bench.answerer.answerWith(QMessageBox::No);
    bench.apply();
    QVERIFY(bench.answerer.waitForBoxes(1));
    QTest::qWait(300);
    QCOMPARE(bench.boxes(), QStringList { confirmation() });
    // The profile was looked up and read for the confirmation, and nothing written.
    QCOMPARE(processesOf(*bench.window).size(), processes.size() + 1);
    QCOMPARE(bench.nmcliCalls(), QList<QStringList>({ deviceCall, activeCall, readCall }));
    QVERIFY(!dnsApplied);
    QVERIFY(!bench.probe->changeUnderWay());
}

void TestApply::confirmedApply()
{
    Bench bench;
    // A slow modification: a reactivation started too early would overlap it.
    bench.installNmcli("sleep 0.3");
    const int processes = processesOf(*bench.window).size();
    QList<bool> appliedWhileOpen;
    bench.answerer.whileOpen(
        [&](const MessageBoxAnswerer::Seen &) { appliedWhileOpen << dnsApplied; });
    DebugCapture debug;

    bench.answerer.answerWith(QMessageBox::Yes);
    bench.apply();
    // The lookup starts at the press: the confirmation tells what the profile holds.
    QCOMPARE(processesOf(*bench.window).size(), processes + 1);
    QProcess *lookup = processesOf(*bench.window).constLast();
    QCOMPARE(lookup->program(), QStringLiteral("/bin/bash"));
    QCOMPARE(lookup->arguments(),
             QStringList({ "-c",
                           "nmcli -t -f GENERAL.STATE,GENERAL.CON-UUID device show \"$1\" && "
                           "nmcli -t -f TYPE,DEVICE connection show --active",
                           "bash", "eth0" }));

    QVERIFY(bench.answerer.waitForBoxes(2));
    QTest::qWait(100);
    QCOMPARE(bench.boxes(), QStringList({ confirmation(), success() }));
    QCOMPARE(appliedWhileOpen, QList<bool>({ false, false }));
    QVERIFY(dnsApplied);
    QCOMPARE(
        bench.nmcliCalls(),
        QList<QStringList>({ deviceCall, activeCall, readCall, modification(), reactivation }));
    QCOMPARE(bench.fakes.events(),
             QStringList({ "nmcli start", "nmcli end", "nmcli start", "nmcli end", "nmcli start",
                           "nmcli end", "nmcli start", "nmcli end", "nmcli start", "nmcli end" }));
    QCOMPARE(debug.lines().filter(QRegularExpression("^\\d+$")), QStringList { "0" });
}

void TestApply::reconfigurationFails_data()
{
    QTest::addColumn<QString>("readCode");
    QTest::addColumn<QString>("modCode");
    QTest::addColumn<QString>("upCode");
    QTest::addColumn<QList<QStringList>>("calls");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QStringList>("exitLines");

    // Where a step has no code of its own, it ends with 0 (the lookup finds eth0's profile, the
    // profile reads as it is).
    const QString none;
    const QList<QStringList> all { deviceCall, activeCall, readCall, modification(), reactivation };
    const QList<QStringList> noReactivation { deviceCall, activeCall, readCall, modification() };
    // The leading sentence of each kind of end; the words themselves are FailureMessage's.
    const QString activationFailed
        = "无法激活该网络连接：请确认网线已插好或无线网络已连接，然后再试。\n";
    const QString crashed = "nmcli 意外终止，网络连接可能没有改变，请再试一次。\n";
    const QString refused = "NetworkManager 没有接受对该网络连接的修改，连接保持不变。\n";
    const QString cannotRun
        = "无法运行 nmcli：请安装 NetworkManager 的命令行工具 nmcli，然后再试。\n";
    const auto timedOut = [](const QString &step) {
        return step + " 在 1 秒内没有完成，已被中止：NetworkManager 没有应答，请稍后再试。\n";
    };
    QTest::newRow("reactivation exits 4")
        << none << none << "echo 'Error: Connection activation failed: no carrier' >&2; exit 4"
        << all
        << activationFailed
            + "nmcli con up: exit code 4: Error: Connection activation failed: no carrier"
        << QStringList { "4" };
    QTest::newRow("reactivation killed by a signal")
        << none << none << "kill -KILL $$" << all << crashed + "nmcli con up: Process crashed"
        << QStringList();
    QTest::newRow("modification refused")
        << none << "echo \"Error: failed to modify ipv4.dns: invalid IP address.\" >&2; exit 2"
        << none << noReactivation
        << refused
            + "nmcli con mod: exit code 2: Error: failed to modify ipv4.dns: invalid IP address."
        << QStringList();
    const QString unauthorised = "Error: Failed to modify connection: Insufficient privileges";
    QTest::newRow("modification not authorised, nmcli translated")
        << none << translated(unauthorised, "错误：修改连接失败：权限不足", 1) << none
        << noReactivation
        << "没有修改系统网络连接的权限：需要管理员授权，请以管理员身份运行本程序或请管理员设置。\n"
           "nmcli con mod: exit code 1: "
            + unauthorised
        << QStringList();
    QTest::newRow("modification killed by a signal")
        << none << "kill -KILL $$" << none << noReactivation
        << crashed + "nmcli con mod: Process crashed" << QStringList();
    QTest::newRow("nmcli gone before the modification")
        << "rm -f -- \"$0\"" << none << none
        << QList<QStringList> { deviceCall, activeCall, readCall }
        << cannotRun + "nmcli con mod: execve: No such file or directory" << QStringList();
    QTest::newRow("nmcli gone before the reactivation")
        << none << "rm -f -- \"$0\"" << none << noReactivation
        << cannotRun + "nmcli con up: execve: No such file or directory" << QStringList();
    QTest::newRow("modification hangs")
        << none << hangs << none << noReactivation
        << timedOut("nmcli con mod") + "nmcli con mod: no answer within 1 s" << QStringList();
    QTest::newRow("reactivation hangs")
        << none << none << hangs << all
        << timedOut("nmcli con up") + "nmcli con up: no answer within 1 s" << QStringList();
}

void TestApply::reconfigurationFails()
{
    QFETCH(QString, readCode);
    QFETCH(QString, modCode);
    QFETCH(QString, upCode);
    QFETCH(QList<QStringList>, calls);
    QFETCH(QString, reason);
    QFETCH(QStringList, exitLines);

    Bench bench;
    bench.installNmcli(modCode, upCode, {}, Profiles::listing(), readCode);
    DebugCapture debug;
    // Only the step that hangs meets the shortened time limit; the others keep the program's
    // own, so that on a busy machine none of them reaches it first. A step takes its limit as it
    // starts: shortened as the modification starts, it is the reactivation's alone.
    if (modCode == hangs)
        MainWindowProbe::setNmcliStepTimeLimit(shortStepLimitMs);
    const ProcessWatch limits([&](QProcess *process) {
        if (upCode == hangs && process->arguments().value(1) == QLatin1String("mod"))
            MainWindowProbe::setNmcliStepTimeLimit(shortStepLimitMs);
    });
    bench.answerer.answerWith(QMessageBox::Yes);
    bench.apply();
    QVERIFY(bench.answerer.waitForBoxes(2));
    QTest::qWait(300);
    QCOMPARE(bench.boxes(),
             QStringList({ confirmation(), "warning | window | 错误 | " + reason + " | Ok | Ok" }));
    QVERIFY(!dnsApplied);
    QCOMPARE(bench.nmcliCalls(), calls);
    QCOMPARE(debug.lines().filter(QRegularExpression("^\\d+$")), exitLines);
}

void TestApply::lookup_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("showCode"); // null: no nmcli at all
    QTest::addColumn<QByteArray>("listing");
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<QString>("reason"); // under the UUID warning

    const QString asListed = QLatin1String(""); // no code of its own: the listing as it is
    QTest::newRow("eth0 after veth0 and eth0.100")
        << "eth0:192.0.2.5" << asListed << listing() << wiredUuid << QString();
    QTest::newRow("entry without a colon")
        << "eth0" << asListed << listing() << wiredUuid << QString();
    QTest::newRow("other device") << "veth0:192.0.2.9" << asListed << listing() << vethUuid
                                  << QString();
    QTest::newRow("no profile line for the device")
        << "wlan0:192.0.2.7" << asListed << listing() << QString() << QString();
    QTest::newRow("upper-case UUID")
        << "eth0:192.0.2.5" << asListed
        << QByteArray("wired    0B2F3C1E-1111-4A2B-9C3D-5E6F7A8B9C0D  ethernet  eth0\n")
        << QString() << QString();
    QTest::newRow("nmcli missing")
        << "eth0:192.0.2.5" << QString() << QByteArray() << QString()
        << "找不到 nmcli：请安装 NetworkManager 的命令行工具 nmcli，然后再试。\n"
           "bash: line 1: nmcli: command not found";
    const QString noClient = "Error: Could not create NMClient object: Could not connect: No "
                             "such file or directory.";
    QTest::newRow("NetworkManager not running")
        << "eth0:192.0.2.5"
        << "echo '" + noClient + "' >&2; exit 1" << QByteArray() << QString()
        << "NetworkManager 没有运行：请先启动 NetworkManager 服务，然后再试。\n" + noClient;
    QTest::newRow("NetworkManager not running, nmcli translated")
        << "eth0:192.0.2.5"
        << translated(noClient, "错误：无法创建 NMClient 对象：无法连接：没有那个文件或目录。", 1)
        << QByteArray() << QString()
        << "NetworkManager 没有运行：请先启动 NetworkManager 服务，然后再试。\n" + noClient;
    // The listing worked; nmcli only warned about something else.
    QTest::newRow("no profile line, nmcli warns and exits 0")
        << "wlan0:192.0.2.7"
        << "echo 'Warning: nmcli (1.42.4) and NetworkManager (1.44.2) versions do not match.' "
           ">&2"
        << listing() << QString() << QString();
}

void TestApply::lookup()
{
    QFETCH(QString, entry);
    QFETCH(QString, showCode);
    QFETCH(QByteArray, listing);
    QFETCH(QString, uuid);
    QFETCH(QString, reason);

    Bench bench;
    const bool nmcliInstalled = !showCode.isNull();
    if (nmcliInstalled)
        bench.installNmcli({}, {}, showCode, listing);
    bench.setInterface(entry);
    const QString device = entry.section(':', 0, 0);
    const int processes = processesOf(*bench.window).size();

    bench.answerer.answerWith(QMessageBox::Yes);
    bench.apply();
    // Without a profile there is nothing to confirm.
    QVERIFY(bench.answerer.waitForBoxes(uuid.isEmpty() ? 1 : 2));
    QTest::qWait(100);
    if (uuid.isEmpty()) {
        const QString warning = reason.isEmpty()
            ? uuidWarning
            : QString(uuidWarning).replace("设备 |", "设备\n" + reason + " |");
        QCOMPARE(bench.boxes(), QStringList { warning });
        QVERIFY(!dnsApplied);
    } else {
        QCOMPARE(bench.boxes(), QStringList({ confirmation(device), success(device) }));
        QCOMPARE(bench.nmcliCalls().value(2), Profiles::readCall(uuid));
        QCOMPARE(bench.nmcliCalls().value(3), modification(uuid));
    }
    QCOMPARE(processesOf(*bench.window).size(), processes + 1);
    if (!nmcliInstalled)
        QCOMPARE(bench.nmcliCalls(), QList<QStringList>());
}

void TestApply::notNetworkManagersToChange_data()
{
    QTest::addColumn<bool>("undo");
    QTest::addColumn<QByteArray>("device");
    QTest::addColumn<QString>("box");

    // As NetworkManager 1.42 shows them: an address set by hand keeps the profile NetworkManager
    // made up for it in memory, which a write would save and take over.
    const QByteArray external = QByteArray("GENERAL.STATE:100 (connected (externally))\n"
                                           "GENERAL.CON-UUID:")
        + wiredUuid + '\n';
    const QByteArray unmanaged = "GENERAL.STATE:10 (unmanaged)\nGENERAL.CON-UUID:\n";
    const QString byOthers
        = "warning | window | 错误 | 网卡 eth0 由其他程序管理，未作任何更改。 | Ok | Ok";
    const QString notManaged
        = "warning | window | 错误 | NetworkManager 不管理网卡 eth0，未作任何更改。 | Ok | Ok";
    QTest::newRow("apply, configured by another program") << false << external << byOthers;
    QTest::newRow("apply, not managed") << false << unmanaged << notManaged;
    QTest::newRow("undo, configured by another program") << true << external << byOthers;
    QTest::newRow("undo, not managed") << true << unmanaged << notManaged;
}

void TestApply::notNetworkManagersToChange()
{
    QFETCH(bool, undo);
    QFETCH(QByteArray, device);
    QFETCH(QString, box);

    Bench bench;
    bench.installNmcli();
    bench.fakes.setNmcliDevice(device);
    bench.answerer.answerWith(QMessageBox::Yes);
    if (undo)
        bench.undo();
    else
        bench.apply();
    QVERIFY(bench.answerer.waitForBoxes(1));
    QTest::qWait(200);
    // Told before anything is asked; nothing read, nothing written, nothing left under way.
    QCOMPARE(bench.boxes(), QStringList { box });
    QCOMPARE(bench.nmcliCalls(), QList<QStringList>({ deviceCall, activeCall }));
    QVERIFY(!bench.probe->changeUnderWay());
    QVERIFY(!dnsApplied);
}

void TestApply::vpnOverTheDevice()
{
    // nmcli lists a VPN with the device it runs over, and active profiles by name: "Company VPN"
    // comes before the device's own.
    Bench bench;
    bench.installNmcli(
        {}, {}, {},
        "NAME                UUID                                  TYPE      DEVICE\n"
        "Company VPN         e1f2a3b4-5555-4e6f-8a7b-9c0d1e2f3a4b  vpn       eth0\n"
        "wired               0b2f3c1e-1111-4a2b-9c3d-5e6f7a8b9c0d  ethernet  eth0\n");
    bench.answerer.answerWith(QMessageBox::Yes);
    bench.apply();
    QVERIFY(bench.answerer.waitForBoxes(2));
    QTest::qWait(100);
    const QString withVpn = QString(confirmation())
                                .replace("现在使用：192.0.2.53\n",
                                         "现在使用：192.0.2.53\n网卡 eth0 上还有 VPN "
                                         "连接，它的DNS服务器可能优先使用。\n");
    QCOMPARE(bench.boxes(), QStringList({ withVpn, success() }));
    // The device's own profile is written, never the VPN's.
    QCOMPARE(
        bench.nmcliCalls(),
        QList<QStringList>({ deviceCall, activeCall, readCall, modification(), reactivation }));
}

void TestApply::profileNotRead_data()
{
    QTest::addColumn<QString>("readCode");
    QTest::addColumn<QString>("text");

    // Gone between the lookup and the read.
    QTest::newRow("unknown profile")
        << "echo \"Error: unknown connection '$6'.\" >&2; exit 10"
        << "无法读取该网络连接的DNS设置，未作任何更改。\nnmcli con show UUID: exit code 10: Error: "
           "unknown connection '"
            + QLatin1String(wiredUuid) + "'.";
    QTest::newRow("not what nmcli prints")
        << "echo 'ipv4.method:auto'; exit 0"
        << "无法读取该网络连接的DNS设置，未作任何更改。\nnmcli con show UUID: exit code 0";
}

void TestApply::profileNotRead()
{
    QFETCH(QString, readCode);
    QFETCH(QString, text);

    Bench bench;
    bench.installNmcli({}, {}, {}, Profiles::listing(), readCode);
    bench.answerer.answerWith(QMessageBox::Yes);
    bench.apply();
    QVERIFY(bench.answerer.waitForBoxes(1));
    QTest::qWait(200);
    // Nothing is asked, nothing written, and nothing left under way.
    QCOMPARE(bench.boxes(), QStringList { "warning | window | 错误 | " + text + " | Ok | Ok" });
    QCOMPARE(bench.nmcliCalls(), QList<QStringList>({ deviceCall, activeCall, readCall }));
    QVERIFY(!bench.probe->changeUnderWay());
}

// Device names that would run a command if they became part of the shell's text. They hold no
// colon, because the window would cut the name off there.
void TestApply::injectedNamesAreOnlySearched_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("command separator") << "a;touch MARK";
    QTest::newRow("command substitution") << "$(touch MARK)";
    QTest::newRow("backquotes") << "`touch MARK`";
    QTest::newRow("closing double quote") << "eth0\"; touch MARK; \"";
    QTest::newRow("closing single quote") << "eth0'; touch MARK; '";
    // grep -F takes each line of its pattern as a pattern of its own, so the lines with eth0 do
    // come back in this row. That the UUID warning is still expected shows that the device is then
    // compared with the whole name.
    QTest::newRow("line break") << "eth0\ntouch MARK";
    QTest::newRow("id") << "$(id)";
}

void TestApply::injectedNamesAreOnlySearched()
{
    QFETCH(QString, name);

    Bench bench;
    bench.installNmcli();
    bench.fakes.install("id", "exit 0");
    QTemporaryDir marks;
    const QString mark = QDir(marks.path()).filePath("created");
    const QString device = QString(name).replace("MARK", mark);
    bench.setInterface(device);

    bench.answerer.answerWith(QMessageBox::Yes);
    bench.apply();
    QVERIFY(bench.answerer.waitForBoxes(1));
    QTest::qWait(100);
    QCOMPARE(bench.boxes(), QStringList { uuidWarning });
    QVERIFY(!QFile::exists(mark));
    QCOMPARE(bench.fakes.calls("id"), QList<QStringList>());
    // The name reached nmcli whole, as one argument; the record keeps one line an argument.
    const QList<QStringList> calls = bench.nmcliCalls();
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls.at(0).mid(0, 5), Profiles::deviceCall(device).mid(0, 5));
    QCOMPARE(calls.at(0).mid(5).join('\n'), device);
    QCOMPARE(calls.at(1), activeCall);
}

void TestApply::overlappingPresses_data()
{
    ApplyBench::addSteps();
}

void TestApply::overlappingPresses()
{
    QFETCH(int, slowCall);

    Bench bench;
    QVERIFY(bench.startSlowApply(slowCall));
    // During the lookup the confirmation is still to come, after the waiting box, which takes
    // the first answer.
    const bool beforeConfirmation = slowCall == 1;
    if (beforeConfirmation)
        bench.answerer.answerWith(QMessageBox::Yes);
    bench.apply();
    QVERIFY(bench.answerer.waitForBoxes(3));
    QTest::qWait(700);
    QCOMPARE(bench.boxes(),
             beforeConfirmation ? QStringList({ busy, confirmation(), success() })
                                : QStringList({ confirmation(), busy, success() }));
    QCOMPARE(
        bench.nmcliCalls(),
        QList<QStringList>({ deviceCall, activeCall, readCall, modification(), reactivation }));
    QVERIFY(dnsApplied);
}

void TestApply::retryAfterFailureShowsOneSuccess()
{
    Bench bench;
    bench.installNmcli("[ -e \"$here/refused\" ] && exit 0; touch \"$here/refused\"; exit 2");
    bench.answerer.answerWith(QMessageBox::Yes);
    bench.apply();
    QVERIFY(bench.answerer.waitForBoxes(2));
    QVERIFY(!dnsApplied);

    bench.answerer.answerWith(QMessageBox::Yes);
    bench.apply();
    QVERIFY(bench.answerer.waitForBoxes(4));
    QTest::qWait(300);
    QCOMPARE(bench.boxes(),
             QStringList({ confirmation(),
                           "warning | window | 错误 | NetworkManager "
                           "没有接受对该网络连接的修改，连接保持不变。\nnmcli con mod: exit code 2 "
                           "| Ok | Ok",
                           confirmation(), success() }));
    QVERIFY(dnsApplied);
    QCOMPARE(bench.nmcliCalls(),
             QList<QStringList>({ deviceCall, activeCall, readCall, modification(), deviceCall,
                                  activeCall, readCall, modification(), reactivation }));

    bench.apply();
    QVERIFY(bench.answerer.waitForBoxes(5));
    QCOMPARE(bench.box(4),
             "information | window | 请重新测试 | 您已经设置过了，请重新测试一遍。 | Ok | Ok");
    QCOMPARE(bench.nmcliCalls().size(), 9);
}

void TestApply::resetMidway_data()
{
    // "list": a list arrives.
    ApplyBench::addActionsDuringSteps({ "reset", "list", "start" });
}

void TestApply::resetMidway()
{
    QFETCH(QString, action);
    QFETCH(int, slowCall);

    Bench bench;
    ListServer server;
    QVERIFY(server.listen());
    server.enqueue(ListServer::ok("127.0.0.2\n"));
    DebugCapture debug;
    QVERIFY(bench.startSlowApply(slowCall));
    // During the lookup the confirmation is still to come: a waiting box takes the first answer.
    const bool start = action == "start";
    const bool beforeConfirmation = slowCall == 1;
    if (start && beforeConfirmation)
        bench.answerer.answerWith(QMessageBox::Yes);
    if (action == "reset")
        bench.probe->resetTest();
    else if (action == "list")
        Controls(*bench.window).update->click();
    else
        Controls(*bench.window).start->click();

    // A start waits for the change. A reset never cuts it: once the profile is being changed, the
    // change runs to its end and says so; before the confirmation, the result it was for is gone.
    const bool stale = !start && beforeConfirmation;
    QStringList expected;
    if (start && beforeConfirmation)
        expected << busy;
    if (!stale)
        expected << confirmation();
    if (start && !beforeConfirmation)
        expected << busy;
    expected << (stale ? replaced : success());
    QVERIFY(bench.answerer.waitForBoxes(expected.size()));
    QTest::qWait(300);
    QCOMPARE(bench.boxes(), expected);
    const QList<QStringList> calls = stale
        ? QList<QStringList> { deviceCall, activeCall, readCall }
        : QList<QStringList> { deviceCall, activeCall, readCall, modification(), reactivation };
    QCOMPARE(bench.nmcliCalls(), calls);
    QCOMPARE(debug.lines().filter(QRegularExpression("^\\d+$")),
             stale ? QStringList() : QStringList { "0" });
    // A success after a reset does not count for the new test.
    QCOMPARE(dnsApplied, start);
    if (action == "list")
        QCOMPARE(rowLines(*bench.window), QStringList { "127.0.0.2|待测试" });
}

// Sixteen rows: two first operations, two steps to follow and four second actions. They aim at the
// moment when a step's process has finished but the window may not yet have moved on, where a
// window that looked idle would let a second operation in.
void TestApply::actionInTheTurnAfterAStep_data()
{
    QTest::addColumn<bool>("undoFirst");
    QTest::addColumn<QString>("after"); // the step whose end the second action follows
    QTest::addColumn<QString>("second"); // "start", "reset", "apply" or "undo"
    for (bool undoFirst : { false, true }) {
        for (const char *after : { "lookup", "reactivation" }) {
            for (const char *second : { "start", "reset", "apply", "undo" })
                QTest::addRow("%s after %s %s", second, undoFirst ? "an undo's" : "an apply's",
                              after)
                    << undoFirst << after << second;
        }
    }
}

void TestApply::actionInTheTurnAfterAStep()
{
    QFETCH(bool, undoFirst);
    QFETCH(QString, after);
    QFETCH(QString, second);

    Bench bench;
    bench.installNmcli();
    HighPriorityAction posted;
    posted.action = [&] {
        if (second == "start")
            Controls(*bench.window).start->click();
        else if (second == "reset")
            bench.probe->resetTest();
        else if (second == "apply")
            bench.apply();
        else
            bench.undo();
    };
    // Every confirmation is answered Yes: a second operation that got one would run.
    bench.answerer.answerWith(QMessageBox::Yes);
    bench.answerer.answerWith(QMessageBox::Yes);
    // The second action follows the end of the step, wherever its process lives.
    const QString step = after == "lookup" ? "/bin/bash" : "nmcli";
    bool armed = false;
    ProcessWatch watch([&](QProcess *process) {
        if (armed || process->program() != step
            || (step == "nmcli" && process->arguments().value(1) != "up"))
            return;
        armed = true;
        QObject::connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished),
                         &posted, [&] { posted.post(); });
    });

    if (undoFirst)
        bench.undo();
    else
        bench.apply();
    QVERIFY(watch.last("/bin/bash"));

    // Only the first operation runs, and its own outcome is shown; a reset before an apply's
    // confirmation leaves nothing to apply.
    const bool stale = !undoFirst && second == "reset" && after == "lookup";
    QStringList expected { undoFirst ? restored : stale ? replaced : success() };
    if (!stale)
        expected << (undoFirst ? undoConfirmation : confirmation());
    if (second != "reset")
        expected << busy;
    QVERIFY(bench.answerer.waitForBoxes(expected.size()));
    QTest::qWait(300);
    // After the lookup the confirmation is still to come; the waiting box may still be open when
    // the next box comes on top of it.
    QStringList boxes = bench.boxes();
    boxes.sort();
    expected.sort();
    QCOMPARE(boxes, expected);
    const QList<QStringList> calls = stale
        ? QList<QStringList> { deviceCall, activeCall, readCall }
        : QList<QStringList> { deviceCall, activeCall, readCall,
                               undoFirst ? restoreCall : modification(), reactivation };
    QCOMPARE(bench.nmcliCalls(), calls);
    QCOMPARE(dnsApplied, !undoFirst && second != "reset");
}

void TestApply::appliesAgainAfterANewTest()
{
    Bench bench;
    bench.installNmcli();
    // The built-in servers answer from the fake; none of them is ever pinged.
    bench.fakes.installPing({ "* 1.000/2.000/3.000/0.500" });
    // As an apply leaves it, in this window or in an earlier test of this program.
    dnsApplied = true;
    bench.apply();
    QVERIFY(bench.answerer.waitForBoxes(1));
    QCOMPARE(bench.box(0), applied);

    // A new test: its best server may be applied, once.
    QVERIFY(runToEnd(*bench.window));
    QVERIFY(!dnsApplied);
    bench.answerer.answerWith(QMessageBox::Yes);
    bench.apply();
    QVERIFY(bench.answerer.waitForBoxes(3));
    QCOMPARE(bench.box(1), confirmation());
    QCOMPARE(bench.box(2), success());
    QVERIFY(dnsApplied);
    // Every server answered alike: the first is the best.
    QCOMPARE(bestRows(*bench.window), QList<int> { 0 });
    QCOMPARE(
        bench.nmcliCalls(),
        QList<QStringList>({ deviceCall, activeCall, readCall, modification(), reactivation }));
    bench.apply();
    QVERIFY(bench.answerer.waitForBoxes(4));
    QCOMPARE(bench.box(3), applied);
    QCOMPARE(bench.nmcliCalls().size(), 5);
}

void TestApply::windowClosedMidway_data()
{
    ApplyBench::addSteps();
}

void TestApply::windowClosedMidway()
{
    QFETCH(int, slowCall);

    Bench bench;
    QVERIFY(bench.startSlowApply(slowCall));
    // The confirmation follows the lookup.
    const bool beforeConfirmation = slowCall == 1;
    QCOMPARE(bench.boxes(), beforeConfirmation ? QStringList() : QStringList { confirmation() });

    // A change that has begun outlives the window and goes once it has ended; a lookup ends with
    // the window, and nothing has changed then.
    const QPointer<NetworkUtils> utils(bench.probe->networkUtils());
    QSignalSpy reported(utils.data(), &NetworkUtils::restartSuccessed);
    bench.closeWindow();
    if (slowCall == 1) {
        QVERIFY(!utils);
        QTest::qWait(700);
        QCOMPARE(bench.nmcliCalls(), QList<QStringList> { deviceCall });
        QCOMPARE(reported.size(), 0);
    } else {
        QVERIFY(reported.wait(10000));
        QCOMPARE(
            bench.nmcliCalls(),
            QList<QStringList>({ deviceCall, activeCall, readCall, modification(), reactivation }));
        QVERIFY(QTest::qWaitFor([&] { return !utils; }, 5000));
    }
    QCOMPARE(bench.answerer.seen().size(), beforeConfirmation ? 0 : 1);
}

void TestApply::hangingLookupEndsWholePipeline_data()
{
    QTest::addColumn<bool>("closeWindow");
    QTest::newRow("time limit") << false;
    QTest::newRow("window closed") << true;
}

void TestApply::hangingLookupEndsWholePipeline()
{
    QFETCH(bool, closeWindow);

    Bench bench;
    // The listing never ends; its command leaves a grandchild of the shell behind it.
    bench.installNmcli({}, {}, "sleep 30 & echo $! >> \"$here/pids\"; wait");
    // The limit runs from the listing's start, and the grandchild must be there before it ends
    // the listing: far longer than the few milliseconds that takes, on a busy machine too.
    if (!closeWindow)
        MainWindowProbe::setLookupTimeLimit(1500);
    bench.answerer.answerWith(QMessageBox::Yes);
    bench.apply();
    QVERIFY(QTest::qWaitFor([&] { return !Processes::recorded(bench.fakes.directory()).isEmpty(); },
                            10000));
    const qint64 sleeper = Processes::recorded(bench.fakes.directory()).first();

    if (closeWindow) {
        bench.closeWindow();
    } else {
        QVERIFY(bench.answerer.waitForBoxes(1));
        QCOMPARE(
            bench.boxes(),
            QStringList { QString(uuidWarning)
                              .replace("设备 |",
                                       "设备\nnmcli device show 在 1.5 秒内没有完成，已被中止："
                                       "NetworkManager 没有应答，请稍后再试。\nnmcli device "
                                       "show: no answer within 1.5 s |") });
    }

    // Gone, or a zombie waiting for init to reap it: either way it no longer runs.
    QVERIFY(QTest::qWaitFor([&] { return !Processes::running(sleeper); }, 5000));
    QCOMPARE(bench.nmcliCalls(), QList<QStringList> { deviceCall });
}

void TestApply::testReplacedDuringConfirmation_data()
{
    QTest::addColumn<QByteArray>("answer"); // null: the test is reset instead
    QTest::addColumn<bool>("resets");
    QTest::newRow("list arrives") << QByteArray("127.0.0.2\n127.0.0.3\n") << true;
    QTest::newRow("reset") << QByteArray() << true;
    // Only a list that is taken replaces the test.
    QTest::newRow("web page arrives")
        << QByteArray("<html>\n<body>Log in</body>\n</html>\n") << false;
}

void TestApply::testReplacedDuringConfirmation()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, resets);

    Bench bench;
    bench.installNmcli();
    ListServer server;
    QVERIFY(server.listen());
    const QStringList rows { "127.0.0.2|待测试", "127.0.0.3|待测试" };
    // Late enough to come while the box is open.
    server.enqueue(ListServer::ok(answer, 300));
    if (!answer.isNull())
        Controls(*bench.window).update->click();

    // The user reads the box while the answer comes in, then confirms.
    QStringList refusal;
    bench.answerer.whileOpen([&](const MessageBoxAnswerer::Seen &seen) {
        if (seen.text != confirmationText())
            return;
        if (answer.isNull()) {
            bench.probe->resetTest();
        } else if (resets) {
            QVERIFY(QTest::qWaitFor([&] { return rowLines(*bench.window) == rows; }, 10000));
        } else {
            // The refusal opens above the confirmation.
            MessageBoxAnswerer above;
            QVERIFY(above.waitForBoxes(1));
            refusal << above.seen().first().title;
        }
    });
    bench.answerer.answerWith(QMessageBox::Yes);
    bench.apply();
    QVERIFY(bench.answerer.waitForBoxes(2));
    QTest::qWait(300);
    if (resets) {
        QCOMPARE(bench.boxes(), QStringList({ confirmation(), replaced }));
        // The profile was read for the confirmation, and nothing was written.
        QCOMPARE(bench.nmcliCalls(), QList<QStringList>({ deviceCall, activeCall, readCall }));
        QVERIFY(!dnsApplied);
    } else {
        QCOMPARE(refusal, QStringList { "错误" });
        QCOMPARE(bench.boxes(), QStringList({ confirmation(), success() }));
        QCOMPARE(
            bench.nmcliCalls(),
            QList<QStringList>({ deviceCall, activeCall, readCall, modification(), reactivation }));
        QVERIFY(dnsApplied);
    }
}

void TestApply::resetDuringSuccessBox()
{
    Bench bench;
    bench.installNmcli();
    bench.answerer.whileOpen([&](const MessageBoxAnswerer::Seen &seen) {
        // Without this condition the reset would already happen during the confirmation, and the
        // apply would end with the retest notice instead.
        if (seen.text == successText())
            bench.probe->resetTest();
    });
    bench.answerer.answerWith(QMessageBox::Yes);
    bench.apply();
    QVERIFY(bench.answerer.waitForBoxes(2));
    QTest::qWait(100);
    QCOMPARE(bench.boxes(), QStringList({ confirmation(), success() }));
    // The new test has not been applied: its result may be set.
    QVERIFY(!dnsApplied);
}

void TestApply::lookupShellCannotStart()
{
    // The shell is hidden behind a file that cannot be executed, in a mount namespace of a copy
    // of this program, so that nothing else on the machine loses it.
    if (!qEnvironmentVariableIsSet("VELTRAND_TEST_CHILD")) {
        if (::geteuid() != 0 || QStandardPaths::findExecutable("unshare").isEmpty())
            QSKIP("needs root and unshare to hide /bin/bash from a copy of this test");
        // In a chroot (a Debian build chroot, say) the root is no mount point, so no mount
        // namespace can be made private.
        QProcess probe;
        probe.setProcessChannelMode(QProcess::MergedChannels);
        probe.start("unshare", { "--mount", "--propagation", "private", "true" });
        if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit
            || probe.exitCode() != 0)
            QSKIP(qPrintable("needs a mount namespace of its own, which cannot be made here: "
                             + QString::fromLocal8Bit(probe.readAll()).trimmed()));
        QTemporaryDir dir;
        const QString blocker = QDir(dir.path()).filePath("not-a-shell");
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VELTRAND_TEST_CHILD", "1");
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start("unshare",
                    { "--mount", "--propagation", "private", "--", "sh", "-c",
                      "mount --bind \"$0\" \"$(realpath /bin/bash)\" && exec \"$1\" \"$2\"",
                      blocker, QCoreApplication::applicationFilePath(), "lookupShellCannotStart" });
        QVERIFY(child.waitForFinished(60000));
        const QByteArray output = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 output.constData());
        QVERIFY2(output.contains("PASS   : TestApply::lookupShellCannotStart()"),
                 output.constData());
        return;
    }

    Bench bench;
    bench.installNmcli();
    DebugCapture debug;
    const QStringList failed { "ERROR QProcess::FailedToStart" };
    bench.apply();
    QVERIFY(QTest::qWaitFor([&] { return debug.lines().filter("FailedToStart") == failed; }, 5000));
    QTest::qWait(200);
    // Before anything is asked, a box says why nothing was changed.
    QVERIFY(bench.answerer.waitForBoxes(1));
    const QString cannotStart
        = QString(uuidWarning)
              .replace("设备 |",
                       "设备\n无法运行 /bin/bash，查不到网卡的网络连接：请确认系统装有 "
                       "bash，然后再试。\nexecve: Permission denied |");
    QCOMPARE(bench.boxes(), QStringList { cannotStart });
    QCOMPARE(processesOf(*bench.window).constLast()->program(), QStringLiteral("/bin/bash"));
    QVERIFY(!dnsApplied);
    // Nothing is left under way: the next press tries again, and is not told to wait.
    bench.apply();
    QVERIFY(
        QTest::qWaitFor([&] { return debug.lines().filter("FailedToStart").size() == 2; }, 5000));
    QVERIFY(bench.answerer.waitForBoxes(2));
    QCOMPARE(bench.boxes(), QStringList({ cannotStart, cannotStart }));
    QCOMPARE(bench.nmcliCalls(), QList<QStringList>());
}

VELTRAND_TEST_MAIN(TestApply)
#include "tst_apply.moc"
