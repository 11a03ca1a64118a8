// SPDX-License-Identifier: GPL-3.0-or-later
// The title-bar menu's entry that puts a profile's DNS back to automatic: its guards, its order of
// steps and its failures, against a fake nmcli. PATH holds only the fakes and a few tools, so the
// machine's own nmcli can never be reached from here.
#include "applybench.h"
#include "controls.h"
#include "mainwindowprobe.h"
#include "testmain.h"

#include <DTitlebar>

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

class TestRestore : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void menuKeepsStandardEntries();
    void restoreRunsModificationThenReactivation();
    void refused_data();
    void refused();
    void refusedWhileUnderWay_data();
    void refusedWhileUnderWay();
    void failures_data();
    void failures();
    void resetOrCloseMidway_data();
    void resetOrCloseMidway();
};

namespace {
// No NetworkManager answers on the bus here: nothing kept can be read, and what is in effect is
// unknown.
const char confirmation[]
    = "warning | window | 警告 | 网卡 eth0 "
      "的DNS服务器将恢复为自动获取，它的网络连接将重启，确认？\n现在使用：192."
      "0.2.53\n无法读取之前保存的DNS设置，只能恢复为自动获取。 | Yes No | No";
const char success[] = "information | window | 成功 | 已恢复自动获取DNS\n无法从 NetworkManager "
                       "读取正在使用的DNS服务器。 | Ok | Ok";
const char busy[] = "information | window | 请稍候 | 正在设置DNS服务器，请稍候。 | Ok | Ok";

const QStringList deviceCall = Profiles::deviceCall();
const QStringList activeCall = Profiles::activeCall();
const QStringList readCall = Profiles::readCall();
const QStringList restoreCall = Profiles::restoration();
const QStringList reactivation = Profiles::reactivation();
// A step that never ends by itself: it meets the shortened time limit of its test.
const QString hangs = QStringLiteral("exec sleep 30");

// The processes the window has started and not yet let go.
QList<QProcess *> processesOf(const MainWindow &window)
{
    return window.findChildren<QProcess *>(QString(), Qt::FindDirectChildrenOnly);
}

// The bench's nmcli, with the listing, the modification or the reactivation (`slowCall` 1, 3 or
// 4, the number of its call) taking half a second, long enough to act while it runs.
void installNmcli(ApplyBench &bench, const QString &modCode = {}, const QString &upCode = {},
                  int slowCall = 0)
{
    const auto slow = [slowCall](int call, const QString &code) {
        return call == slowCall ? QStringLiteral("sleep 0.5\n") + code : code;
    };
    bench.installNmcli(slow(4, modCode), slow(5, upCode), slow(1, QString()));
}
} // namespace

void TestRestore::cleanup()
{
    MainWindowProbe::restoreTimeLimits();
}

void TestRestore::menuKeepsStandardEntries()
{
    ApplyBench bench;
    QMenu *menu = bench.window->titlebar()->menu();
    QAction *entry = Controls(*bench.window).undo;
    QVERIFY(entry);
    QCOMPARE(menu->actions().constFirst(), entry);

    // DTK adds its own entries when the menu opens for the first time.
    QTimer::singleShot(200, menu, [menu] { menu->close(); });
    QVERIFY(QMetaObject::invokeMethod(bench.window->titlebar(), "showMenu"));
    QStringList texts;
    for (const QAction *action : menu->actions()) {
        if (action->isVisible() && !action->isSeparator())
            texts << action->text();
    }
    // About and Exit at least; a DDE desktop adds Theme, an installed manual Help.
    QVERIFY2(texts.size() >= 3, qPrintable(texts.join(", ")));
    QCOMPARE(texts.constFirst(), QStringLiteral("恢复自动获取DNS"));
}

void TestRestore::restoreRunsModificationThenReactivation()
{
    ApplyBench bench;
    // A slow modification: a reactivation started too early would overlap it.
    installNmcli(bench, "sleep 0.3");
    // Right after start-up, with the best server of an earlier test already applied.
    bench.probe->resetTest();
    dnsApplied = true;

    bench.answerer.answerWith(QMessageBox::Yes);
    bench.undo();
    QVERIFY(bench.answerer.waitForBoxes(2));
    QTest::qWait(100);
    QCOMPARE(bench.boxes(), QStringList({ confirmation, success }));
    QCOMPARE(bench.nmcliCalls(),
             QList<QStringList>({ deviceCall, activeCall, readCall, restoreCall, reactivation }));
    QCOMPARE(bench.fakes.events(),
             QStringList({ "nmcli start", "nmcli end", "nmcli start", "nmcli end", "nmcli start",
                           "nmcli end", "nmcli start", "nmcli end", "nmcli start", "nmcli end" }));

    // The best server of the current test may be written again.
    QVERIFY(!dnsApplied);
    bench.probe->setFinishedRun(ApplyBench::bestServer, ApplyBench::answered);
    bench.answerer.answerWith(QMessageBox::No);
    bench.apply();
    QVERIFY(bench.answerer.waitForBoxes(3));
    QVERIFY(bench.answerer.seen().at(2).text.startsWith(
        QStringLiteral("将重启网络以生效，确认？\n网卡 eth0 的DNS服务器将改为 114.114.114.114。")));
}

enum class Before { Running, NoInterface, Declined, Closed };
Q_DECLARE_METATYPE(Before)

void TestRestore::refused_data()
{
    QTest::addColumn<Before>("before");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("during a run") << Before::Running
                                  << QStringList {
                                         "warning | window | 错误 | "
                                         "正在测试，请等待测试结束后再恢复自动获取DNS。 | "
                                         "Ok | Ok"
                                     };
    QTest::newRow("empty interface box")
        << Before::NoInterface
        << QStringList { "warning | window | 错误 | 没有可用的网卡，未作任何更改。 | Ok | Ok" };
    QTest::newRow("confirmation declined") << Before::Declined << QStringList { confirmation };
    QTest::newRow("confirmation closed") << Before::Closed << QStringList { confirmation };
}

void TestRestore::refused()
{
    QFETCH(Before, before);
    QFETCH(QStringList, expected);

    ApplyBench bench;
    installNmcli(bench);
    switch (before) {
    case Before::Running:
        bench.probe->setTesting(true);
        break;
    case Before::NoInterface:
        bench.setInterface(QString());
        break;
    case Before::Declined:
        bench.answerer.answerWith(QMessageBox::No);
        break;
    case Before::Closed:
        // Closed without an answer: the box is rejected, as Escape would.
        bench.answerer.answerWith(QMessageBox::Cancel);
        break;
    }
    const QList<QProcess *> processes = processesOf(*bench.window);

    bench.undo();
    QTest::qWait(300);
    QCOMPARE(bench.boxes(), expected);
    // A confirmation follows the lookup and the read of the profile; nothing is written.
    const bool asked = before == Before::Declined || before == Before::Closed;
    QCOMPARE(processesOf(*bench.window).size(), processes.size() + (asked ? 1 : 0));
    QCOMPARE(bench.nmcliCalls(),
             asked ? QList<QStringList>({ deviceCall, activeCall, readCall })
                   : QList<QStringList>());
    QVERIFY(!bench.probe->changeUnderWay());
}

void TestRestore::refusedWhileUnderWay_data()
{
    QTest::addColumn<bool>("firstIsApply");
    QTest::addColumn<bool>("secondIsApply");
    QTest::addColumn<int>("slowCall");

    const char *const steps[] = { "lookup", "modification", "reactivation" };
    const int calls[] = { 1, 4, 5 };
    for (int i = 0; i < 3; ++i) {
        QTest::addRow("restore during an apply's %s", steps[i]) << true << false << calls[i];
        QTest::addRow("restore during a restore's %s", steps[i]) << false << false << calls[i];
        QTest::addRow("apply during a restore's %s", steps[i]) << false << true << calls[i];
    }
}

void TestRestore::refusedWhileUnderWay()
{
    QFETCH(bool, firstIsApply);
    QFETCH(bool, secondIsApply);
    QFETCH(int, slowCall);

    ApplyBench bench;
    installNmcli(bench, {}, {}, slowCall);
    const auto start = [&](bool apply) {
        if (apply)
            bench.apply();
        else
            bench.undo();
    };

    bench.answerer.answerWith(QMessageBox::Yes);
    start(firstIsApply);
    QVERIFY(bench.waitForCalls(slowCall));
    // During the lookup the waiting box comes before the confirmation, and takes the first answer.
    const bool beforeConfirmation = slowCall == 1;
    if (beforeConfirmation)
        bench.answerer.answerWith(QMessageBox::Yes);
    start(secondIsApply);
    QVERIFY(bench.answerer.waitForBoxes(3));
    QTest::qWait(700);
    QCOMPARE(bench.boxes().value(beforeConfirmation ? 0 : 1), QString::fromUtf8(busy));
    QCOMPARE(bench.boxes().size(), 3);
    QCOMPARE(bench.nmcliCalls().size(), 5);
    QCOMPARE(bench.nmcliCalls().value(3).value(4), firstIsApply ? ApplyBench::bestServer : "");
}

void TestRestore::failures_data()
{
    QTest::addColumn<QString>("modCode");
    QTest::addColumn<QString>("upCode");
    QTest::addColumn<QList<QStringList>>("calls");
    // The box's text: its start, words of its leading sentence, and its last line, which
    // tells what nmcli said.
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<QString>("detail");

    const QString none; // the step ends with 0
    const QList<QStringList> all { deviceCall, activeCall, readCall, restoreCall, reactivation };
    const QList<QStringList> noReactivation { deviceCall, activeCall, readCall, restoreCall };
    const QString failed = "恢复自动获取DNS失败：";
    QTest::newRow("modification refused")
        << "echo 'Error: Failed to modify connection: Insufficient privileges' >&2; exit 1" << none
        << noReactivation << failed << "管理员授权"
        << "\nnmcli con mod: exit code 1: Error: Failed to modify connection: Insufficient "
           "privileges";
    QTest::newRow("modification killed by a signal")
        << "kill -KILL $$" << none << noReactivation << failed << "意外终止"
        << "\nnmcli con mod: Process crashed";
    QTest::newRow("modification hangs") << hangs << none << noReactivation << failed << "没有应答"
                                        << "\nnmcli con mod: no answer within 1 s";
    QTest::newRow("reactivation exits 4")
        << none << "echo 'Error: Connection activation failed: no carrier' >&2; exit 4" << all
        << failed << "无法激活"
        << "\nnmcli con up: exit code 4: Error: Connection activation failed: no carrier";
    QTest::newRow("nmcli gone before the reactivation")
        << "rm -f -- \"$0\"" << none << noReactivation << failed << "无法运行 nmcli"
        << "\nnmcli con up: execve: No such file or directory";
    QTest::newRow("no profile on the interface")
        << none << none << QList<QStringList> { Profiles::deviceCall("wlan0"), activeCall }
        << "无法获取硬件UUID，请确认选择了正确的网络设备" << QString() << QString();
}

void TestRestore::failures()
{
    QFETCH(QString, modCode);
    QFETCH(QString, upCode);
    QFETCH(QList<QStringList>, calls);
    QFETCH(QString, start);
    QFETCH(QString, sentence);
    QFETCH(QString, detail);

    ApplyBench bench;
    installNmcli(bench, modCode, upCode);
    // The lookup alone: no profile on the interface.
    if (calls.size() == 2)
        bench.setInterface("wlan0:192.0.2.7");
    dnsApplied = true;
    // Only the row whose modification hangs meets the shortened time limit; in the others every
    // step ends on its own, on any machine, however busy.
    if (modCode == hangs)
        MainWindowProbe::setNmcliStepTimeLimit(1000);
    bench.answerer.answerWith(QMessageBox::Yes);
    bench.undo();
    // Without a profile there is nothing to confirm.
    const int boxes = calls.size() == 2 ? 1 : 2;
    QVERIFY(bench.answerer.waitForBoxes(boxes));
    QTest::qWait(300);
    QCOMPARE(bench.answerer.seen().size(), boxes);
    const MessageBoxAnswerer::Seen box = bench.answerer.seen().constLast();
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.title, QStringLiteral("错误"));
    QVERIFY2(box.text.startsWith(start), qPrintable(box.text));
    QVERIFY2(box.text.contains(sentence), qPrintable(box.text));
    QVERIFY2(box.text.endsWith(detail), qPrintable(box.text));
    QCOMPARE(bench.nmcliCalls(), calls);
    // A failed restore leaves the applied state as it was.
    QVERIFY(dnsApplied);
}

void TestRestore::resetOrCloseMidway_data()
{
    // "close": the window is closed.
    ApplyBench::addActionsDuringSteps({ "reset", "start", "close" });
}

void TestRestore::resetOrCloseMidway()
{
    QFETCH(QString, action);
    QFETCH(int, slowCall);

    ApplyBench bench;
    installNmcli(bench, {}, {}, slowCall);
    bench.answerer.answerWith(QMessageBox::Yes);
    bench.undo();
    QVERIFY(bench.waitForCalls(slowCall));
    // Like an apply, an undo whose profile is being changed runs to its end, even without the
    // window; it needs no test result, so a reset changes nothing it relies on. A start waits.
    // During the lookup the confirmation is still to come: a waiting box takes the first answer.
    const bool beforeConfirmation = slowCall == 1;
    const QPointer<NetworkUtils> utils(bench.probe->networkUtils());
    QStringList expected;
    if (!beforeConfirmation)
        expected << confirmation;
    if (action == "close") {
        bench.closeWindow();
    } else if (action == "start") {
        if (beforeConfirmation)
            bench.answerer.answerWith(QMessageBox::Yes);
        Controls(*bench.window).start->click();
        expected << busy;
        if (beforeConfirmation)
            expected << confirmation;
        expected << success;
    } else {
        bench.probe->resetTest();
        if (beforeConfirmation)
            expected << confirmation;
        expected << success;
    }
    const bool cut = action == "close" && beforeConfirmation;
    if (!cut)
        QVERIFY(bench.waitForCalls(5));
    QTest::qWait(800);
    QCOMPARE(bench.nmcliCalls().size(), cut ? 1 : 5);
    QCOMPARE(bench.boxes(), expected);
    if (action == "close")
        QVERIFY(QTest::qWaitFor([&] { return !utils; }, 5000));
}

VELTRAND_TEST_MAIN(TestRestore)
#include "tst_restore.moc"
