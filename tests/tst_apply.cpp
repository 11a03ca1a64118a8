// SPDX-License-Identifier: GPL-3.0-or-later
// The apply button: its guards, the profile lookup through the real shell and grep, and the
// reconfiguration, against a fake nmcli. PATH holds only the fakes and a few tools, so the
// machine's own nmcli can never be reached from here.
#include "debugcapture.h"
#include "fakeprograms.h"
#include "listserver.h"
#include "mainwindowprobe.h"
#include "messageboxanswerer.h"
#include "processes.h"
#include "testmain.h"
#include "testruns.h"
#include "window/pingsummary.h"

#include <DTitlebar>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMenu>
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
const char wiredUuid[] = "0b2f3c1e-1111-4a2b-9c3d-5e6f7a8b9c0d";
// Only ever written into a fake profile here; nothing is sent to it.
const char bestServer[] = "114.114.114.114";
const char answered[] = "10.123/11.456/12.789/0.987";
const char uuidWarning[] = "warning | centralWidget | 错误 | "
                           "无法获取硬件UUID，请确认选择了正确的网络设备 | Ok | Ok";
// What the apply's boxes say, the interface and the server named under the first sentence.
QString confirmationText(const QString &device = QStringLiteral("eth0"))
{
    return "将重启网络以生效，确认？\n网卡 " + device + " 的DNS服务器将改为 114.114.114.114。";
}
QString confirmation(const QString &device = QStringLiteral("eth0"))
{
    return "warning | window | 警告 | " + confirmationText(device) + " | Yes No | Yes";
}
QString successText(const QString &device = QStringLiteral("eth0"))
{
    return "重启成功\n网卡 " + device + " 的DNS服务器已改为 114.114.114.114。";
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
      "的DNS服务器将恢复为自动获取，它的网络连接将重启，确认？ | Yes No | No";
const char restored[] = "information | window | 成功 | 已恢复自动获取DNS | Ok | Ok";

// What `nmcli con show` lists on a machine with veth0 and eth0.100 besides eth0.
QByteArray machineListing()
{
    return "NAME     UUID                                  TYPE      DEVICE   \n"
           "veth     7d8e9f00-2222-4b3c-8d4e-6f7a8b9c0d1e  ethernet  veth0    \n"
           "vlan     a1b2c3d4-3333-4c5d-9e6f-7a8b9c0d1e2f  vlan      eth0.100 \n"
           "wired    0b2f3c1e-1111-4a2b-9c3d-5e6f7a8b9c0d  ethernet  eth0     \n"
           "spare    c0ffee00-4444-4d5e-8f70-8b9c0d1e2f30  ethernet  --       \n";
}

QStringList modification(const QString &uuid = QLatin1String(wiredUuid))
{
    return { "con", "mod", uuid, "ipv4.dns", bestServer, "ipv4.ignore-auto-dns", "yes" };
}

const QStringList listingCall { "con", "show" };
const QStringList reactivation { "con", "up", wiredUuid };
const QStringList restoreCall { "con", "mod", wiredUuid, "ipv4.dns", "", "ipv4.ignore-auto-dns",
                                "no" };

// Runs `action` from an event posted at high priority: ahead of every queued call already waiting,
// in the very turn of the event loop that follows.
class HighPriorityAction : public QObject
{
public:
    std::function<void()> action;
    void post()
    {
        QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::HighEventPriority);
    }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        action();
        return true;
    }
};

// A window with fake programs first on PATH and an answerer for its boxes.
struct Bench
{
    Bench()
    {
        // The lookup's shell, the fakes' own commands and the ones an injected name would run.
        fakes.limitPathTo({ "grep", "dirname", "cat", "sleep", "rm", "touch" });
        window = std::make_unique<MainWindow>();
        probe = std::make_unique<MainWindowProbe>(*window);
        setInterface("eth0:192.0.2.5");
        probe->setFinishedRun(bestServer, answered);
    }

    // A fake nmcli whose listing prints `listing`, and whose modification and reactivation run
    // the shell bodies given.
    void installNmcli(const QString &modBody = QStringLiteral("exit 0"),
                      const QString &upBody = QStringLiteral("exit 0"),
                      const QString &showBody = QStringLiteral("cat \"$here/listing\""),
                      const QByteArray &listing = machineListing())
    {
        QFile file(QDir(fakes.directory()).filePath("listing"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(listing);
        file.close();
        fakes.install("nmcli",
                      QStringLiteral("case \"$1 $2\" in\n"
                                     "'con show') %1 ;;\n"
                                     "'con mod') %2 ;;\n"
                                     "'con up') %3 ;;\n"
                                     "*) exit 99 ;;\n"
                                     "esac")
                          .arg(showBody, modBody, upBody));
    }

    // A fake nmcli whose call number `slowCall` (1 listing, 2 modification, 3 reactivation) takes
    // half a second, long enough to act while it runs.
    void installSlowNmcli(int slowCall)
    {
        const QString slow = "sleep 0.5; ";
        installNmcli((slowCall == 2 ? slow : QString()) + "exit 0",
                     (slowCall == 3 ? slow : QString()) + "exit 0",
                     (slowCall == 1 ? slow : QString()) + "cat \"$here/listing\"");
    }
    // Applies with that nmcli, confirmed, and returns once its slow call has begun.
    bool startSlowApply(int slowCall)
    {
        installSlowNmcli(slowCall);
        answerer.answerWith(QMessageBox::Yes);
        apply();
        return waitForCalls(slowCall);
    }

    void setInterface(const QString &entry)
    {
        QComboBox *box = probe->ui()->comboBox_hw;
        box->clear();
        if (!entry.isNull())
            box->addItem(entry);
    }

    void apply() { probe->ui()->set_Result_Btn->click(); }
    void undo()
    {
        const QList<QAction *> actions = window->titlebar()->menu()->actions();
        for (QAction *action : actions) {
            if (action->text() == QStringLiteral("恢复自动获取DNS"))
                action->trigger();
        }
    }
    QList<QStringList> nmcliCalls() const { return fakes.calls("nmcli"); }
    bool waitForCalls(int count) const
    {
        return QTest::qWaitFor([&] { return nmcliCalls().size() >= count; }, 10000);
    }

    // "icon | parent | title | text | buttons | default button" of box `index`. The default is
    // the one the box shows: given none, QMessageBox makes its accepting button the default.
    QString box(int index) const
    {
        const MessageBoxAnswerer::Seen seen = answerer.seen().value(index);
        const QString icon = seen.icon == QMessageBox::Warning ? "warning"
            : seen.icon == QMessageBox::Information            ? "information"
                                                               : "other";
        const QString parent = seen.parent == window.get() ? "window"
            : seen.parent == probe->ui()->centralWidget    ? "centralWidget"
                                                           : "other";
        return QStringList { icon,
                             parent,
                             seen.title,
                             seen.text,
                             MessageBoxAnswerer::buttonNames(seen.buttons),
                             MessageBoxAnswerer::buttonNames(seen.defaultButton) }
            .join(" | ");
    }
    QStringList boxes() const
    {
        QStringList all;
        for (int i = 0; i < answerer.seen().size(); ++i)
            all << box(i);
        return all;
    }

    FakePrograms fakes;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<MainWindowProbe> probe;
    MessageBoxAnswerer answerer;
};

enum class Before { FirstRun, LaterRun, NoRun, Applied, NoAnswer, NoAddress, NoInterface };
} // namespace

Q_DECLARE_METATYPE(Before)

void TestApply::initTestCase()
{
    // The list server of these tests is on loopback, and every request must reach it there.
    qputenv("VELTRAND_LIST_HOST", "127.0.0.1");
    for (const char *name : { "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY" })
        qunsetenv(name);
}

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

void TestApply::guards()
{
    QFETCH(Before, before);
    QFETCH(QString, expected);

    Bench bench;
    bench.installNmcli();
    MainWindowProbe &probe = *bench.probe;
    switch (before) {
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
    const QVector<QProcess *> processes = probe.processList();
    const int connections = probe.connectionList().size();

    bench.apply();
    QTest::qWait(100);
    QCOMPARE(bench.boxes(), QStringList { expected });
    QCOMPARE(probe.processList(), processes);
    QCOMPARE(probe.connectionList().size(), connections);
    QCOMPARE(bench.nmcliCalls(), QList<QStringList>());
}

void TestApply::confirmationDeclined()
{
    Bench bench;
    bench.installNmcli();
    const QVector<QProcess *> processes = bench.probe->processList();
    const int connections = bench.probe->connectionList().size();

    bench.answerer.answerWith(QMessageBox::No);
    bench.apply();
    QTest::qWait(300);
    QCOMPARE(bench.boxes(), QStringList { confirmation() });
    QCOMPARE(bench.probe->processList(), processes);
    QCOMPARE(bench.probe->connectionList().size(), connections);
    QCOMPARE(bench.nmcliCalls(), QList<QStringList>());
    QVERIFY(!dnsApplied);
}

void TestApply::confirmedApply()
{
    Bench bench;
    // A slow modification: a reactivation started too early would overlap it.
    bench.installNmcli("sleep 0.3; exit 0");
    MainWindowProbe &probe = *bench.probe;
    const int processes = probe.processList().size();
    const int connections = probe.connectionList().size();
    QList<bool> appliedWhileOpen;
    bench.answerer.whileOpen(
        [&](const MessageBoxAnswerer::Seen &) { appliedWhileOpen << dnsApplied; });
    DebugCapture debug;

    bench.answerer.answerWith(QMessageBox::Yes);
    bench.apply();
    QCOMPARE(probe.processList().size(), processes + 1);
    QCOMPARE(probe.connectionList().size(), connections + 2);
    QProcess *lookup = probe.processList().constLast();
    QCOMPARE(lookup->parent(), bench.window.get());
    QCOMPARE(lookup->program(), QStringLiteral("/bin/bash"));
    QCOMPARE(lookup->arguments(),
             QStringList({ "-c", "nmcli con show | grep -F -- \"$1\"; exit \"${PIPESTATUS[0]}\"",
                           "bash", "eth0" }));

    QVERIFY(bench.answerer.waitForBoxes(2));
    QTest::qWait(100);
    QCOMPARE(bench.boxes(), QStringList({ confirmation(), success() }));
    QCOMPARE(appliedWhileOpen, QList<bool>({ false, false }));
    QVERIFY(dnsApplied);
    QCOMPARE(bench.nmcliCalls(), QList<QStringList>({ listingCall, modification(), reactivation }));
    QCOMPARE(bench.fakes.events(),
             QStringList({ "nmcli start", "nmcli end", "nmcli start", "nmcli end", "nmcli start",
                           "nmcli end" }));
    QCOMPARE(debug.lines().filter(QRegularExpression("^\\d+$")), QStringList { "0" });

    // The last recorded connection is the lookup's finished one: it goes with the last entry.
    const QVector<QMetaObject::Connection> recorded = probe.connectionList();
    QVERIFY(QObject::disconnect(probe.lastConnection()));
    QVERIFY(!QObject::disconnect(recorded.constLast()));
    QVERIFY(QObject::disconnect(recorded.at(recorded.size() - 2)));
}

void TestApply::reconfigurationFails_data()
{
    QTest::addColumn<QString>("showBody");
    QTest::addColumn<QString>("modBody");
    QTest::addColumn<QString>("upBody");
    QTest::addColumn<QList<QStringList>>("calls");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QStringList>("exitLines");

    const QString list = "cat \"$here/listing\"";
    const QList<QStringList> all { listingCall, modification(), reactivation };
    const QList<QStringList> noReactivation { listingCall, modification() };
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
        << list << "exit 0"
        << "echo 'Error: Connection activation failed: no carrier' >&2; exit 4" << all
        << activationFailed
            + "nmcli con up: exit code 4: Error: Connection activation failed: no carrier"
        << QStringList { "4" };
    QTest::newRow("reactivation killed by a signal")
        << list << "exit 0"
        << "kill -KILL $$" << all << crashed + "nmcli con up: Process crashed" << QStringList();
    QTest::newRow("modification refused")
        << list << "echo \"Error: failed to modify ipv4.dns: invalid IP address.\" >&2; exit 2"
        << "exit 0" << noReactivation
        << refused
            + "nmcli con mod: exit code 2: Error: failed to modify ipv4.dns: invalid IP address."
        << QStringList();
    QTest::newRow("modification killed by a signal")
        << list << "kill -KILL $$"
        << "exit 0" << noReactivation << crashed + "nmcli con mod: Process crashed"
        << QStringList();
    QTest::newRow("nmcli gone before the modification")
        << list + "; rm -f -- \"$0\""
        << "exit 0"
        << "exit 0" << QList<QStringList> { listingCall }
        << cannotRun + "nmcli con mod: execvp: No such file or directory" << QStringList();
    QTest::newRow("nmcli gone before the reactivation")
        << list << "rm -f -- \"$0\"; exit 0"
        << "exit 0" << noReactivation
        << cannotRun + "nmcli con up: execvp: No such file or directory" << QStringList();
    QTest::newRow("modification hangs")
        << list << "exec sleep 30"
        << "exit 0" << noReactivation
        << timedOut("nmcli con mod") + "nmcli con mod: no answer within 1 s" << QStringList();
    QTest::newRow("reactivation hangs")
        << list << "exit 0"
        << "exec sleep 30" << all << timedOut("nmcli con up") + "nmcli con up: no answer within 1 s"
        << QStringList();
}

void TestApply::reconfigurationFails()
{
    QFETCH(QString, showBody);
    QFETCH(QString, modBody);
    QFETCH(QString, upBody);
    QFETCH(QList<QStringList>, calls);
    QFETCH(QString, reason);
    QFETCH(QStringList, exitLines);

    Bench bench;
    bench.installNmcli(modBody, upBody, showBody);
    DebugCapture debug;
    MainWindowProbe::setNmcliStepTimeLimit(1000);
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
    QTest::addColumn<QString>("showBody"); // null: no nmcli at all
    QTest::addColumn<QByteArray>("listing");
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<QString>("reason"); // under the UUID warning

    const QString list = "cat \"$here/listing\"";
    QTest::newRow("eth0 after veth0 and eth0.100")
        << "eth0:192.0.2.5" << list << machineListing() << wiredUuid << QString();
    QTest::newRow("entry without a colon")
        << "eth0" << list << machineListing() << wiredUuid << QString();
    QTest::newRow("other device") << "veth0:192.0.2.9" << list << machineListing()
                                  << "7d8e9f00-2222-4b3c-8d4e-6f7a8b9c0d1e" << QString();
    QTest::newRow("no profile line for the device")
        << "wlan0:192.0.2.7" << list << machineListing() << QString() << QString();
    QTest::newRow("upper-case UUID")
        << "eth0:192.0.2.5" << list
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
    // The listing worked; nmcli only warned about something else.
    QTest::newRow("no profile line, nmcli warns and exits 0")
        << "wlan0:192.0.2.7"
        << "echo 'Warning: nmcli (1.42.4) and NetworkManager (1.44.2) versions do not match.' "
           ">&2; "
            + list
        << machineListing() << QString() << QString();
}

void TestApply::lookup()
{
    QFETCH(QString, entry);
    QFETCH(QString, showBody);
    QFETCH(QByteArray, listing);
    QFETCH(QString, uuid);
    QFETCH(QString, reason);

    Bench bench;
    const bool nmcliInstalled = !showBody.isNull();
    if (nmcliInstalled)
        bench.installNmcli("exit 0", "exit 0", showBody, listing);
    bench.setInterface(entry);
    const QString device = entry.section(':', 0, 0);
    const int processes = bench.probe->processList().size();

    bench.answerer.answerWith(QMessageBox::Yes);
    bench.apply();
    QVERIFY(bench.answerer.waitForBoxes(2));
    QTest::qWait(100);
    if (uuid.isEmpty()) {
        const QString warning = reason.isEmpty()
            ? uuidWarning
            : QString(uuidWarning).replace("设备 |", "设备\n" + reason + " |");
        QCOMPARE(bench.boxes(), QStringList({ confirmation(device), warning }));
        QVERIFY(!dnsApplied);
    } else {
        QCOMPARE(bench.boxes(), QStringList({ confirmation(device), success(device) }));
        QCOMPARE(bench.nmcliCalls().value(1), modification(uuid));
    }
    QCOMPARE(bench.probe->processList().size(), processes + 1);
    if (!nmcliInstalled)
        QCOMPARE(bench.nmcliCalls(), QList<QStringList>());
}

void TestApply::injectedNamesAreOnlySearched_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("command separator") << "a;touch MARK";
    QTest::newRow("command substitution") << "$(touch MARK)";
    QTest::newRow("backquotes") << "`touch MARK`";
    QTest::newRow("closing double quote") << "eth0\"; touch MARK; \"";
    QTest::newRow("closing single quote") << "eth0'; touch MARK; '";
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
    QVERIFY(bench.answerer.waitForBoxes(2));
    QTest::qWait(100);
    QCOMPARE(bench.boxes(), QStringList({ confirmation(device), uuidWarning }));
    QVERIFY(!QFile::exists(mark));
    QCOMPARE(bench.fakes.calls("id"), QList<QStringList>());
    QCOMPARE(bench.nmcliCalls(), QList<QStringList> { listingCall });
}

void TestApply::overlappingPresses_data()
{
    QTest::addColumn<int>("slowCall");
    QTest::newRow("during the lookup") << 1;
    QTest::newRow("during the modification") << 2;
    QTest::newRow("during the reactivation") << 3;
}

void TestApply::overlappingPresses()
{
    QFETCH(int, slowCall);

    Bench bench;
    QVERIFY(bench.startSlowApply(slowCall));
    bench.apply();
    QVERIFY(bench.answerer.waitForBoxes(3));
    QTest::qWait(700);
    QCOMPARE(bench.boxes(), QStringList({ confirmation(), busy, success() }));
    QCOMPARE(bench.nmcliCalls(), QList<QStringList>({ listingCall, modification(), reactivation }));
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
             QList<QStringList>(
                 { listingCall, modification(), listingCall, modification(), reactivation }));

    bench.apply();
    QVERIFY(bench.answerer.waitForBoxes(5));
    QCOMPARE(bench.box(4),
             "information | window | 请重新测试 | 您已经设置过了，请重新测试一遍。 | Ok | Ok");
    QCOMPARE(bench.nmcliCalls().size(), 5);
}

void TestApply::resetMidway_data()
{
    QTest::addColumn<QString>("action"); // "reset", "list" (a list arrives) or "start"
    QTest::addColumn<int>("slowCall");
    const char *const steps[] = { "lookup", "modification", "reactivation" };
    for (const char *action : { "reset", "list", "start" }) {
        for (int call = 1; call <= 3; ++call)
            QTest::addRow("%s during the %s", action, steps[call - 1]) << action << call;
    }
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
    if (action == "reset")
        bench.probe->resetTest();
    else if (action == "list")
        bench.probe->ui()->update_DNS_List->click();
    else
        bench.probe->ui()->start_Test_Btn->click();

    // A start waits for the change. A reset never cuts it: once the profile is being changed, the
    // change runs to its end and says so; before that, the result it was confirmed for is gone.
    const bool start = action == "start";
    const bool stale = !start && slowCall == 1;
    QStringList expected { confirmation() };
    if (start)
        expected << busy;
    expected << (stale ? replaced : success());
    QVERIFY(bench.answerer.waitForBoxes(expected.size()));
    QTest::qWait(300);
    QCOMPARE(bench.boxes(), expected);
    const QList<QStringList> calls = stale
        ? QList<QStringList> { listingCall }
        : QList<QStringList> { listingCall, modification(), reactivation };
    QCOMPARE(bench.nmcliCalls(), calls);
    QCOMPARE(debug.lines().filter(QRegularExpression("^\\d+$")),
             stale ? QStringList() : QStringList { "0" });
    // A success after a reset does not count for the new test.
    QCOMPARE(dnsApplied, start);
    if (action == "list")
        QCOMPARE(bench.probe->dnsList(), QStringList { "127.0.0.2" });
}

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
            bench.probe->ui()->start_Test_Btn->click();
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
    QProcess *reactivationProcess = nullptr;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const QList<QProcess *> children = bench.probe->networkUtils()->findChildren<QProcess *>();
        for (QProcess *child : children) {
            if (reactivationProcess || child->arguments().value(1) != QLatin1String("up"))
                continue;
            reactivationProcess = child;
            QObject::connect(child, qOverload<int, QProcess::ExitStatus>(&QProcess::finished),
                             &posted, [&] { posted.post(); });
        }
    });
    if (after == "reactivation")
        watch.start(0);

    if (undoFirst)
        bench.undo();
    else
        bench.apply();
    QProcess *lookup = bench.probe->processList().constLast();
    QCOMPARE(lookup->program(), QStringLiteral("/bin/bash"));
    if (after == "lookup")
        QObject::connect(lookup, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), &posted,
                         [&] { posted.post(); });

    // Only the first operation runs, and its own outcome is shown; a reset before an apply's
    // profile is known leaves nothing to apply.
    const bool stale = !undoFirst && second == "reset" && after == "lookup";
    QStringList expected { undoFirst ? restored : stale ? replaced : success() };
    if (second != "reset")
        expected << busy;
    QVERIFY(bench.answerer.waitForBoxes(expected.size() + 1));
    QTest::qWait(300);
    QStringList boxes = bench.boxes();
    QCOMPARE(boxes.takeFirst(), undoFirst ? undoConfirmation : confirmation());
    // The waiting box may still be open when the outcome's box comes on top of it.
    boxes.sort();
    expected.sort();
    QCOMPARE(boxes, expected);
    const QList<QStringList> calls = stale
        ? QList<QStringList> { listingCall }
        : QList<QStringList> { listingCall, undoFirst ? restoreCall : modification(),
                               reactivation };
    QCOMPARE(bench.nmcliCalls(), calls);
    QCOMPARE(dnsApplied, !undoFirst && second != "reset");
}

void TestApply::appliesAgainAfterANewTest()
{
    Bench bench;
    bench.installNmcli();
    // The built-in servers answer from the fake; none of them is ever pinged.
    bench.fakes.install("ping",
                        "echo '3 packets transmitted, 3 received, 0% packet loss'\n"
                        "echo 'rtt min/avg/max/mdev = 1.000/2.000/3.000/0.500 ms'");
    // As an apply leaves it, in this window or in an earlier test of this program.
    dnsApplied = true;
    bench.apply();
    QVERIFY(bench.answerer.waitForBoxes(1));
    QCOMPARE(bench.box(0), applied);

    // A new test: its best server may be applied, once.
    QVERIFY(runToEnd(*bench.probe));
    QVERIFY(!dnsApplied);
    bench.answerer.answerWith(QMessageBox::Yes);
    bench.apply();
    QVERIFY(bench.answerer.waitForBoxes(3));
    QCOMPARE(bench.box(1), confirmation());
    QCOMPARE(bench.box(2), success());
    QVERIFY(dnsApplied);
    // Every server answered alike: the first is the best.
    QCOMPARE(bench.probe->bestDns(), builtInServers().first());
    QCOMPARE(bench.nmcliCalls(), QList<QStringList>({ listingCall, modification(), reactivation }));
    bench.apply();
    QVERIFY(bench.answerer.waitForBoxes(4));
    QCOMPARE(bench.box(3), applied);
    QCOMPARE(bench.nmcliCalls().size(), 3);
}

void TestApply::windowClosedMidway_data()
{
    QTest::addColumn<int>("slowCall");
    QTest::newRow("during the lookup") << 1;
    QTest::newRow("during the modification") << 2;
    QTest::newRow("during the reactivation") << 3;
}

void TestApply::windowClosedMidway()
{
    QFETCH(int, slowCall);

    Bench bench;
    QVERIFY(bench.startSlowApply(slowCall));
    QCOMPARE(bench.boxes(), QStringList { confirmation() });

    // A change that has begun outlives the window and goes once it has ended; a lookup ends with
    // the window, and nothing has changed then.
    const QPointer<NetworkUtils> utils(bench.probe->networkUtils());
    QSignalSpy reported(utils.data(), &NetworkUtils::restartSuccessed);
    bench.probe.reset();
    bench.window.reset();
    if (slowCall == 1) {
        QVERIFY(!utils);
        QTest::qWait(700);
        QCOMPARE(bench.nmcliCalls(), QList<QStringList> { listingCall });
        QCOMPARE(reported.size(), 0);
    } else {
        QVERIFY(reported.wait(10000));
        QCOMPARE(bench.nmcliCalls(),
                 QList<QStringList>({ listingCall, modification(), reactivation }));
        QVERIFY(QTest::qWaitFor([&] { return !utils; }, 5000));
    }
    QCOMPARE(bench.answerer.seen().size(), 1);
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
    bench.installNmcli("exit 0", "exit 0", "sleep 30 & echo $! >> \"$here/pids\"; wait");
    if (!closeWindow)
        MainWindowProbe::setLookupTimeLimit(500);
    bench.answerer.answerWith(QMessageBox::Yes);
    bench.apply();
    QVERIFY(QTest::qWaitFor([&] { return !Processes::recorded(bench.fakes.directory()).isEmpty(); },
                            10000));
    const qint64 sleeper = Processes::recorded(bench.fakes.directory()).first();

    if (closeWindow) {
        bench.probe.reset();
        bench.window.reset();
    } else {
        QVERIFY(bench.answerer.waitForBoxes(2));
        QCOMPARE(bench.boxes(),
                 QStringList({ confirmation(),
                               QString(uuidWarning)
                                   .replace("设备 |",
                                            "设备\nnmcli con show 在 0.5 秒内没有完成，已被中止："
                                            "NetworkManager 没有应答，请稍后再试。\nnmcli con "
                                            "show: no answer within 0.5 s |") }));
    }

    // Gone, or a zombie waiting for init to reap it: either way it no longer runs.
    QVERIFY(QTest::qWaitFor([&] { return !Processes::running(sleeper); }, 5000));
    QCOMPARE(bench.nmcliCalls(), QList<QStringList> { listingCall });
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
    const QStringList list { "127.0.0.2", "127.0.0.3" };
    // Late enough to come while the box is open.
    server.enqueue(ListServer::ok(answer, 300));
    if (!answer.isNull())
        bench.probe->ui()->update_DNS_List->click();

    // The user reads the box while the answer comes in, then confirms.
    QStringList refusal;
    bench.answerer.whileOpen([&](const MessageBoxAnswerer::Seen &seen) {
        if (seen.text != confirmationText())
            return;
        if (answer.isNull()) {
            bench.probe->resetTest();
        } else if (resets) {
            QVERIFY(QTest::qWaitFor([&] { return bench.probe->dnsList() == list; }, 10000));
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
        QCOMPARE(bench.nmcliCalls(), QList<QStringList>());
        // No lookup was started: the list holds no process at all.
        const QVector<QProcess *> after = bench.probe->processList();
        QCOMPARE(after.count(nullptr), after.size());
        QVERIFY(!dnsApplied);
    } else {
        QCOMPARE(refusal, QStringList { "错误" });
        QCOMPARE(bench.boxes(), QStringList({ confirmation(), success() }));
        QCOMPARE(bench.nmcliCalls(),
                 QList<QStringList>({ listingCall, modification(), reactivation }));
        QVERIFY(dnsApplied);
    }
}

void TestApply::resetDuringSuccessBox()
{
    Bench bench;
    bench.installNmcli();
    bench.answerer.whileOpen([&](const MessageBoxAnswerer::Seen &seen) {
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
    bench.answerer.answerWith(QMessageBox::Yes);
    bench.apply();
    QVERIFY(bench.answerer.waitForBoxes(1));
    QVERIFY(QTest::qWaitFor([&] { return debug.lines().contains("ERROR QProcess::FailedToStart"); },
                            5000));
    QTest::qWait(200);
    QCOMPARE(bench.boxes(), QStringList { confirmation() });
    QCOMPARE(bench.probe->processList().constLast()->program(), QStringLiteral("/bin/bash"));
    QVERIFY(!dnsApplied);
    // Nothing is left under way: the next press asks again.
    bench.answerer.answerWith(QMessageBox::No);
    bench.apply();
    QVERIFY(bench.answerer.waitForBoxes(2));
    QCOMPARE(bench.box(1), confirmation());
}

VELTRAND_TEST_MAIN(TestApply)
#include "tst_apply.moc"
