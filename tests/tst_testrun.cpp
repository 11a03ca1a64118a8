// SPDX-License-Identifier: GPL-3.0-or-later
// The test run: one ping after the other, the rows, the progress bar, the choice and the end.
#include "controls.h"
#include "list/multilistitem.h"
#include "list/multilistview.h"
#include "mainwindowprobe.h"
#include "testmain.h"

#include "debugcapture.h"
#include "eventcounter.h"
#include "fakeprograms.h"
#include "messageboxanswerer.h"
#include "notificationservice.h"
#include "processes.h"
#include "stallwatch.h"
#include "testruns.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTimer>

#include <memory>
#include <signal.h>

// Drives a real MainWindow through ping runs against a scripted ping and checks what becomes
// visible inside and outside the window. Typically a test installs the fake with a table of
// replies, starts a run through the start button or runToEnd(), and then compares rows, best row,
// progress values, child processes and the fake's own record of calls. The fake has to be in place
// before the start. initTestCase() sets up one NotificationService for the whole class, so tests
// compare its call count with one taken before their run. The last test uses the installed ping
// instead.
class TestTestRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void builtInList();
    void secondRunUsesOwnResults();
    void oneServer();
    void lostReplies_data();
    void lostReplies();
    void noneAnswered();
    void pressDuringRun();
    void addressIsOneOperand_data();
    void addressIsOneOperand();
    void pingCannotRun_data();
    void pingCannotRun();
    void emptyList();
    void processDeletedWhileRunning_data();
    void processDeletedWhileRunning();
    void eventLoopKeepsRunning();
    void endOfRunPaintsListOnce();
    void realPingOnLoopback();

private:
    std::unique_ptr<NotificationService> service;
};

namespace {
// Rows, processes and expected calls are matched to this list by index. Tests read entries 0 to 4
// and expect five rows, so a change to the built-in servers also changes the numbers they check.
const QStringList builtIn = builtInServers();
// What a row shows for a server that did not answer. It has no decimal points, so the pattern in
// realPingOnLoopback() cannot take it for a measured result.
const QString failure = QStringLiteral("000/999/999/0");

// The fake ping's table: each address of `rtt` answers with those reply times, every other one
// not at all.
QStringList answering(const QMap<QString, QString> &rtt)
{
    // QMap walks its keys in sorted order, so the lines need not follow the order a test wrote
    // them in. The optional third field, the number of replies, is left out here;
    // lostReplies_data() writes its lines itself.
    QStringList answers;
    for (auto it = rtt.cbegin(); it != rtt.cend(); ++it)
        answers << it.key() + QLatin1Char(' ') + it.value();
    return answers;
}

// The line the window should log for a ping, in the form QDebug gives a program name and a
// QStringList. An address with blanks stays inside one pair of quotes, which is how
// addressIsOneOperand() sees that it was not split.
QString debugLine(const QString &address)
{
    return QStringLiteral("\"ping\" (\"-W\", \"1\", \"-c\", \"3\", \"--\", \"%1\")").arg(address);
}

// Keeps just the lines that begin with the quoted program name, so other debug output does not
// disturb the comparison.
QStringList pingLines(const DebugCapture &debug)
{
    QStringList lines;
    for (const QString &line : debug.lines())
        if (line.startsWith(QLatin1String("\"ping\"")))
            lines << line;
    return lines;
}

// The processes the window has started and not yet let go.
QList<QProcess *> processesOf(const MainWindow &window)
{
    // Direct children only: a process shows up here if the window itself is its parent.
    return window.findChildren<QProcess *>(QString(), Qt::FindDirectChildrenOnly);
}

// Reads the first argument of each emission as an int. QProgressBar::valueChanged is sent only on
// a change, so a value set twice in a row appears once.
QList<int> values(const QSignalSpy &spy)
{
    QList<int> result;
    for (const QList<QVariant> &emission : spy)
        result << emission.at(0).toInt();
    return result;
}

// Strictly one process at a time: every start is followed by its end before the next start.
bool oneAtATime(const QStringList &events)
{
    // Even positions must hold a start and odd ones an end. Start, end, start, end passes; start,
    // start fails at index 1 because two pings overlapped.
    for (int i = 0; i < events.size(); ++i) {
        if (events.at(i) != (i % 2 ? QLatin1String("ping end") : QLatin1String("ping start")))
            return false;
    }
    // An odd count means the last start has no end. An empty list passes, so callers check the
    // number of calls as well.
    return events.size() % 2 == 0;
}

} // namespace

// If this check fails, Qt Test runs none of the test functions, so they can rely on `service`
// being there.
void TestTestRun::initTestCase()
{
    service = std::make_unique<NotificationService>();
    QVERIFY(service->isRegistered());
}

void TestTestRun::cleanupTestCase()
{
    service.reset();
}

// Looks at one run from several sides: signals, rows, QProcess objects, the fake's record and the
// debug log. The fifth address is missing from the table, so a server without an answer is covered
// too.
void TestTestRun::builtInList()
{
    FakePrograms fake;
    fake.installPing(answering({ { builtIn[0], "21.304/23.118/25.902/1.953" },
                                 { builtIn[1], "22.871/24.560/27.044/1.712" },
                                 { builtIn[2], "8.112/9.034/10.457/0.961" },
                                 { builtIn[3], "8.907/10.266/12.030/1.284" } }));
    MainWindow window;
    QSignalSpy progress(Controls(window).progress, &QProgressBar::valueChanged);
    QSignalSpy finished(&window, &MainWindow::pingFinished);
    DebugCapture debug;
    const int notifications = service->calls().size();

    QVERIFY(runToEnd(window));

    // The bar goes to 1 at the start and then to three times the number of finished servers. The
    // last step, 12 to 15, shows that a server without an answer counts in full.
    QCOMPARE(values(progress), QList<int>({ 1, 3, 6, 9, 12, 15 }));
    QCOMPARE(finished.count(), 5);
    // One notification for the run as a whole, although pingFinished came five times.
    QCOMPARE(service->calls().size(), notifications + 1);
    const QStringList summaries { "21.304/23.118/25.902/1.953", "22.871/24.560/27.044/1.712",
                                  "8.112/9.034/10.457/0.961", "8.907/10.266/12.030/1.284",
                                  failure };
    QCOMPARE(rowTexts(window), summaries);
    // The second number, the average, decides: 9.034 in row 2 beats 10.266, 23.118 and 24.560.
    QCOMPARE(bestRows(window), QList<int>({ 2 }));
    QCOMPARE(rowAddresses(window).value(2), QStringLiteral("223.5.5.5"));
    QCOMPARE(rowsOf(window).at(2)->textColor, QColor(Qt::red));

    // Finished processes stay children of the window after the run, in the order they were
    // created, so index i belongs to server i.
    const QList<QProcess *> processes = processesOf(window);
    QCOMPARE(processes.size(), 5);
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(processes.at(i)->state(), QProcess::NotRunning);
        QCOMPARE(processes.at(i)->arguments(), pingArguments(builtIn.at(i)));
    }
    QList<QStringList> expectedCalls;
    QStringList expectedLines;
    for (const QString &address : builtIn) {
        expectedCalls << pingArguments(address);
        expectedLines << debugLine(address);
    }
    // The fake's record shows what reached the program, the debug log what the window said it ran.
    // Both must follow the order of the list.
    QCOMPARE(fake.calls(QStringLiteral("ping")), expectedCalls);
    QCOMPARE(pingLines(debug), expectedLines);
    QVERIFY2(oneAtATime(fake.events()), qPrintable(fake.events().join(QLatin1Char(','))));
}

void TestTestRun::secondRunUsesOwnResults()
{
    FakePrograms fake;
    fake.installPing(answering({ { builtIn[0], "1.0/5.0/9.0/1.0" },
                                 { builtIn[2], "1.0/2.0/3.0/1.0" },
                                 { builtIn[4], "1.0/3.0/5.0/1.0" } }));
    MainWindow window;
    const MainWindowProbe probe(window);
    QVERIFY(runToEnd(window));
    // The minimum is 1.0 in all three answers, so the averages 5.0, 2.0 and 3.0 pick row 2.
    QCOMPARE(bestRows(window), QList<int>({ 2 }));

    // Now the first winner does not answer, and the fourth server is quickest.
    fake.installPing(answering({ { builtIn[0], "1.0/5.0/9.0/1.0" },
                                 { builtIn[1], "1.0/4.0/9.0/1.0" },
                                 { builtIn[3], "1.0/3.5/9.0/1.0" },
                                 { builtIn[4], "1.0/3.5/5.0/1.0" } }),
                     0.2);
    // The test does not turn the event loop between this press and the wait below, so the checks
    // see what the start itself did: rows back to the waiting text, no best row, the five old
    // processes gone and one new one there.
    Controls(window).start->click();
    QVERIFY(probe.testing());
    QCOMPARE(rowTexts(window), QVector<QString>(5, QStringLiteral("待测试")).toList());
    QVERIFY(bestRows(window).isEmpty());
    QCOMPARE(processesOf(window).size(), 1);
    QCOMPARE(Controls(window).progress->value(), 1);

    QVERIFY(QTest::qWaitFor([&] { return !probe.testing(); }, 20000));
    // The averages are 5.0, 4.0, none, 3.5 and 3.5. Row 4 has the lower maximum, 5.0 against 9.0,
    // and still loses to row 3, so the maximum does not break the tie.
    QCOMPARE(rowTexts(window),
             QStringList({ "1.0/5.0/9.0/1.0", "1.0/4.0/9.0/1.0", failure, "1.0/3.5/9.0/1.0",
                           "1.0/3.5/5.0/1.0" }));
    // Of two equal averages the first wins.
    QCOMPARE(bestRows(window), QList<int>({ 3 }));
    QCOMPARE(rowAddresses(window).value(3), builtIn[3]);
    QCOMPARE(processesOf(window).size(), 5);
}

// The first server is also the last here: the bar has just the steps 1 and 3, and the end of the
// run must still mark the only row as best.
void TestTestRun::oneServer()
{
    FakePrograms fake;
    fake.installPing(answering({ { "127.0.0.1", "0.1/0.2/0.3/0.1" } }));
    MainWindow window;
    MainWindowProbe(window).setDnsList({ QStringLiteral("127.0.0.1") });
    QSignalSpy progress(Controls(window).progress, &QProgressBar::valueChanged);
    QSignalSpy finished(&window, &MainWindow::pingFinished);

    QVERIFY(runToEnd(window));
    QCOMPARE(values(progress), QList<int>({ 1, 3 }));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(rowLines(window), QStringList { "127.0.0.1|0.1/0.2/0.3/0.1" });
    QCOMPARE(bestRows(window), QList<int>({ 0 }));
}

void TestTestRun::lostReplies_data()
{
    // The fake ping's "ADDRESS SUMMARY REPLIES" lines: how many of three echo requests were
    // answered, printed as iputils prints a partial loss.
    QTest::addColumn<QStringList>("answers");
    // A row is written "ADDRESS|TEXT". The note after the numbers gives lost out of sent, so one
    // reply of three becomes "丢包 2/3".
    QTest::addColumn<QStringList>("rows");
    // Index of the winning row. In the first case row 0 wins with an average of 9.8 against 1.2 in
    // row 2, because it alone lost nothing.
    QTest::addColumn<QList<int>>("best");

    // The quickest servers each lost replies; the last one too, whose row the end of the run
    // shows again.
    QTest::newRow("none lost beats quicker losses")
        << QStringList { "127.0.0.1 9.5/9.8/10.1/0.2", "127.0.0.2 2.0/2.0/2.0/0.000 1",
                         "127.0.0.3 1.0/1.2/1.4/0.2 2", "127.0.0.4 1.5/1.5/1.5/0.000 1" }
        << QStringList { "127.0.0.1|9.5/9.8/10.1/0.2", "127.0.0.2|2.0/2.0/2.0/0.000 丢包 2/3",
                         "127.0.0.3|1.0/1.2/1.4/0.2 丢包 1/3",
                         "127.0.0.4|1.5/1.5/1.5/0.000 丢包 2/3" }
        << QList<int> { 0 };
    // Row 0 has the lowest average, 1.0, but lost two replies. Rows 1 and 2 lost one each, so
    // their averages, 5.0 and 3.5, decide for row 2. The fourth server is absent from the answers
    // and gets the failure text.
    QTest::newRow("fewer lost first, then the average")
        << QStringList { "127.0.0.1 1.0/1.0/1.0/0.000 1", "127.0.0.2 4.0/5.0/6.0/1.0 2",
                         "127.0.0.3 3.0/3.5/4.0/0.5 2" }
        << QStringList { "127.0.0.1|1.0/1.0/1.0/0.000 丢包 2/3",
                         "127.0.0.2|4.0/5.0/6.0/1.0 丢包 1/3", "127.0.0.3|3.0/3.5/4.0/0.5 丢包 1/3",
                         "127.0.0.4|" + failure }
        << QList<int> { 2 };
}

void TestTestRun::lostReplies()
{
    QFETCH(QStringList, answers);
    QFETCH(QStringList, rows);
    QFETCH(QList<int>, best);
    FakePrograms fake;
    fake.installPing(answers);
    MainWindow window;
    // The list length comes from the expected rows, not from the answers, so a case can include
    // servers that stay silent.
    MainWindowProbe(window).setDnsList(loopbackServers(rows.size()));
    const int notifications = service->calls().size();

    QVERIFY(runToEnd(window));
    QCOMPARE(rowLines(window), rows);
    QCOMPARE(bestRows(window), best);
    QCOMPARE(service->calls().size(), notifications + 1);
}

// A run without any answer still completes: the bar reaches 15 and one notification goes out, but
// there must be no winner for the apply to use.
void TestTestRun::noneAnswered()
{
    FakePrograms fake;
    fake.installPing({});
    MainWindow window;
    const Controls controls(window);
    const int notifications = service->calls().size();

    QVERIFY(runToEnd(window));
    QCOMPARE(rowTexts(window), QVector<QString>(5, failure).toList());
    // No row is shown, or told, as the best.
    QVERIFY(bestRows(window).isEmpty());
    for (const MultiListItem *row : rowsOf(window))
        QVERIFY(!row->best);
    QCOMPARE(controls.progress->value(), 15);
    QCOMPARE(service->calls().size(), notifications + 1);

    // The apply still refuses, and starts nothing.
    MessageBoxAnswerer boxes;
    controls.apply->click();
    QVERIFY(boxes.waitForBoxes(1));
    QCOMPARE(boxes.described(),
             QStringList { "warning | window | 错误 | 没有服务器应答，未作任何更改。 | Ok | Ok" });
    // Still the five pings of the run: the refused apply added no process to the window.
    QCOMPARE(processesOf(window).size(), 5);
}

void TestTestRun::pressDuringRun()
{
    FakePrograms fake;
    // The delay of 0.3 s per ping leaves time to press the button while the second one is running.
    fake.installPing(answering({ { "127.0.0.2", "0.1/0.2/0.3/0.1" } }), 0.3);
    MainWindow window;
    const Controls controls(window);
    MainWindowProbe probe(window);
    probe.setDnsList({ QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2") });
    MessageBoxAnswerer boxes;
    controls.start->click();
    // Two processes mean that the first ping has finished, since its object is kept, and the
    // second has been created. That is why the bar stands at 3 below.
    QVERIFY(QTest::qWaitFor([&] { return processesOf(window).size() == 2; }, 10000));

    const QList<QProcess *> processes = processesOf(window);
    const QList<MultiListItem *> rows = rowsOf(window);
    const QStringList texts = rowTexts(window);
    for (int i = 0; i < 3; ++i)
        controls.start->click();
    // These are pointers, so a restart that built new processes or rows with equal content would
    // be noticed.
    QCOMPARE(processesOf(window), processes);
    QCOMPARE(rowsOf(window), rows);
    QCOMPARE(rowTexts(window), texts);
    QCOMPARE(controls.progress->value(), 3);
    QVERIFY(probe.testing());

    QVERIFY(QTest::qWaitFor([&] { return !probe.testing(); }, 10000));
    // One call per server: the three extra presses neither queued nor began another run.
    QCOMPARE(fake.calls(QStringLiteral("ping")).size(), 2);
    QCOMPARE(bestRows(window), QList<int>({ 1 }));
    QVERIFY(boxes.seen().isEmpty());
}

void TestTestRun::addressIsOneOperand_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("blank") << "127.0.0.1 -f";
    QTest::newRow("leading dash") << "-f";
    QTest::newRow("options and blank") << "-c 100 -i 0.2 127.0.0.1";
    // The arguments then end in "--", "--": the first closes the options, the second is the
    // address.
    QTest::newRow("end-of-options marker") << "--";
}

void TestTestRun::addressIsOneOperand()
{
    QFETCH(QString, address);
    FakePrograms fake;
    fake.installPing({});
    MainWindow window;
    MainWindowProbe(window).setDnsList({ address });
    DebugCapture debug;

    QVERIFY(runToEnd(window));
    QCOMPARE(fake.calls(QStringLiteral("ping")), QList<QStringList>({ pingArguments(address) }));
    QCOMPARE(pingLines(debug), QStringList { debugLine(address) });
    QCOMPARE(rowTexts(window), QStringList { failure });
}

void TestTestRun::pingCannotRun_data()
{
    QTest::addColumn<bool>("present");
    QTest::newRow("missing") << false;
    QTest::newRow("not executable") << true;
}

// A ping that cannot be started must end the run with a single warning and leave the window ready
// for another try.
void TestTestRun::pingCannotRun()
{
    QFETCH(bool, present);
    FakePrograms fake;
    // Read after `fake` is built, so the value put back later is the search path in force with it.
    const QByteArray searchPath = qgetenv("PATH");
    if (present) {
        fake.installPing({});
        // Read and write without execute: the file exists under the right name but cannot be
        // started.
        QFile::setPermissions(fake.directory() + QStringLiteral("/ping"),
                              QFile::ReadOwner | QFile::WriteOwner);
    }
    // Only the fake directory: the real ping must not be found behind it.
    qputenv("PATH", QFile::encodeName(fake.directory()));
    MainWindow window;
    const Controls controls(window);
    const MainWindowProbe probe(window);
    MainWindowProbe(window).setDnsList(
        { QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2") });
    MessageBoxAnswerer boxes;

    controls.start->click();
    QVERIFY(boxes.waitForBoxes(1));
    // Put back once the warning is up. The start has been tried by then, and the second run below
    // uses the normal path.
    qputenv("PATH", searchPath);
    const MessageBoxAnswerer::Seen box = boxes.seen().first();
    QCOMPARE(box.parent.data(), &window);
    QCOMPARE(box.icon, QMessageBox::Warning);
    // What to do, then QProcess's words.
    QVERIFY2(box.text.startsWith(QStringLiteral(
                 "无法运行 ping：请安装 ping 程序（软件包 iputils-ping），然后再试。\n")),
             qPrintable(box.text));
    QVERIFY2(box.text.size() > 40, qPrintable(box.text));
    QVERIFY(!probe.testing());
    // One process for two servers: the failed start did not go on to the second address.
    QCOMPARE(processesOf(window).size(), 1);
    QCOMPARE(processesOf(window).first()->state(), QProcess::NotRunning);
    QCOMPARE(rowTexts(window), QStringList({ "待测试", "待测试" }));
    QVERIFY(bestRows(window).isEmpty());
    QCOMPARE(controls.progress->value(), 0);
    // Gives a second warning time to appear before the boxes are counted again.
    QTest::qWait(100);
    QCOMPARE(boxes.seen().size(), 1);

    // The start button works again once ping can be run.
    fake.installPing(answering({ { "127.0.0.2", "0.1/0.2/0.3/0.1" } }));
    QSignalSpy progress(controls.progress, &QProgressBar::valueChanged);
    QVERIFY(runToEnd(window));
    // The 1 is reported again because the failed start put the bar back to 0; a bar left at 1
    // would send no change for it.
    QCOMPARE(values(progress), QList<int>({ 1, 3, 6 }));
    QCOMPARE(bestRows(window), QList<int>({ 1 }));
    // The failed start left no call in the record, so just the two of this run count.
    QCOMPARE(fake.calls(QStringLiteral("ping")).size(), 2);
}

void TestTestRun::emptyList()
{
    FakePrograms fake;
    fake.installPing({});
    MainWindow window;
    const Controls controls(window);
    const MainWindowProbe probe(window);
    MainWindowProbe(window).setDnsList({});
    MessageBoxAnswerer boxes;

    controls.start->click();
    QVERIFY(boxes.waitForBoxes(1));
    QCOMPARE(boxes.seen().first().parent.data(), &window);
    QCOMPARE(boxes.seen().first().icon, QMessageBox::Warning);
    QVERIFY2(boxes.seen().first().text.contains(QStringLiteral("为空")),
             qPrintable(boxes.seen().first().text));
    QVERIFY(!probe.testing());
    QVERIFY(processesOf(window).isEmpty());
    QVERIFY(rowsOf(window).isEmpty());
    QCOMPARE(controls.progress->value(), 0);
    // Time for a ping started by mistake to reach the fake's record.
    QTest::qWait(100);
    QVERIFY(fake.calls(QStringLiteral("ping")).isEmpty());
}

void TestTestRun::processDeletedWhileRunning_data()
{
    QTest::addColumn<bool>("closeWindow");
    QTest::newRow("reset") << false;
    QTest::newRow("window closed") << true;
}

// Ends a run while its ping is alive, by a reset or by destroying the window. The child must die
// with it and no ping for the next server may follow.
void TestTestRun::processDeletedWhileRunning()
{
    QFETCH(bool, closeWindow);
    FakePrograms fake;
    // The shell writes its own process id, and exec then turns that same process into sleep.
    // Without exec, sleep would be a separate process that outlives the killed shell.
    fake.install(QStringLiteral("ping"),
                 QStringLiteral("echo $$ >> \"$here/pids\"\nexec sleep 30"));
    auto window = std::make_unique<MainWindow>();
    MainWindowProbe probe(*window);
    DebugCapture debug;
    QSignalSpy finished(window.get(), &MainWindow::pingFinished);

    Controls(*window).start->click();
    // Waits for the recorded id rather than for a QProcess state, so the script has certainly got
    // as far as writing it.
    QVERIFY(
        QTest::qWaitFor([&] { return Processes::recorded(fake.directory()).size() == 1; }, 10000));
    const qint64 pid = Processes::recorded(fake.directory()).first();
    // Signal 0 delivers nothing; the call just reports whether the process exists.
    QCOMPARE(::kill(pid_t(pid), 0), 0);

    if (closeWindow) {
        window->close();
        window.reset();
    } else {
        probe.resetTest();
    }
    // A killed process that nobody has waited for remains as a zombie and would still give 0.
    // There is no delay before this check, so the process must be gone when the close or reset
    // returns.
    QCOMPARE(::kill(pid_t(pid), 0), -1); // killed and reaped
    // If the killed ping were taken for a finished one, the next server's ping would start in this
    // time and show up as a second call or debug line.
    QTest::qWait(300);
    QCOMPARE(fake.calls(QStringLiteral("ping")).size(), 1);
    QCOMPARE(pingLines(debug).size(), 1);
    // `window` is null in this case, and the checks below dereference it.
    if (closeWindow)
        return;

    QCOMPARE(finished.count(), 0);
    QVERIFY(processesOf(*window).isEmpty());
    QVERIFY(!probe.testing());
    QCOMPARE(rowTexts(*window), QVector<QString>(5, QStringLiteral("待测试")).toList());

    // The next run is a single chain of its own.
    fake.installPing(answering({ { builtIn[1], "1.0/2.0/3.0/1.0" } }));
    QVERIFY(runToEnd(*window));
    QCOMPARE(finished.count(), 5);
    // The killed ping's call plus the five of this run.
    QCOMPARE(fake.calls(QStringLiteral("ping")).size(), 6);
    // Skips the start of the killed ping, which never got an end and would shift the pairs by one.
    QVERIFY(oneAtATime(fake.events().mid(1)));
    QCOMPARE(bestRows(*window), QList<int>({ 1 }));
}

void TestTestRun::eventLoopKeepsRunning()
{
    FakePrograms fake;
    // Each ping takes one second, so two in a row need at least the 2000 ms checked at the end.
    fake.installPing({}, 1.0);
    MainWindow window;
    const Controls controls(window);
    const MainWindowProbe probe(window);
    MainWindowProbe(window).setDnsList(
        { QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2") });
    // The bar gets paint events only while its page is shown.
    controls.showTestPage(window);

    EventCounter paints(QEvent::Paint, controls.progress);
    QElapsedTimer clock;
    clock.start();
    // Set up before the press, so time spent inside the start itself counts too.
    StallWatch stalls;
    controls.start->click();
    // A click that only the event loop can deliver, while the first ping runs.
    QTimer::singleShot(500, controls.previous, [&] {
        QPushButton *button = controls.previous;
        const QPoint centre = button->rect().center();
        // Queued, not delivered at once: the page changes only if the loop keeps turning. The
        // event queue owns posted events and deletes them, so there is no delete here.
        QCoreApplication::postEvent(button,
                                    new QMouseEvent(QEvent::MouseButtonPress, centre,
                                                    Qt::LeftButton, Qt::LeftButton,
                                                    Qt::NoModifier));
        QCoreApplication::postEvent(button,
                                    new QMouseEvent(QEvent::MouseButtonRelease, centre,
                                                    Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    });
    QTest::qWait(800);
    // After 800 ms the first ping is still under way: the click took effect during the run and did
    // not end it.
    QVERIFY(probe.testing());
    QCOMPARE(controls.pages->currentWidget(), controls.introPage);
    // Back to the test page, so that the bar is visible and can be painted for the remaining
    // steps.
    controls.pages->setCurrentWidget(controls.testPage);
    QVERIFY(QTest::qWaitFor([&] { return !probe.testing(); }, 20000));
    const qint64 runTime = clock.elapsed();
    controls.progress->removeEventFilter(&paints);

    QVERIFY2(runTime >= 2000, qPrintable(QString::number(runTime)));
    // Waiting for one ping on the main thread would hold the loop for about 1000 ms, twice this
    // limit.
    QVERIFY2(
        stalls.longestMs() < 500,
        qPrintable(QStringLiteral("event loop stood still for %1 ms").arg(stalls.longestMs())));
    QVERIFY2(paints.count() >= 2, qPrintable(QString::number(paints.count())));
}

void TestTestRun::endOfRunPaintsListOnce()
{
    // Ten servers, the ninth the best: the end of the run shows the last result, colours the
    // ninth row and scrolls to it.
    QStringList servers;
    QMap<QString, QString> rtt;
    for (int i = 1; i <= 10; ++i) {
        servers << QStringLiteral("127.0.0.%1").arg(i);
        rtt.insert(servers.last(), i == 9 ? "1.0/1.0/1.0/0.1" : "5.0/5.0/5.0/0.1");
    }
    FakePrograms fake;
    fake.installPing(answering(rtt));
    MainWindow window;
    const Controls controls(window);
    const MainWindowProbe probe(window);
    MainWindowProbe(window).setDnsList(servers);
    controls.showTestPage(window);

    EventCounter paints(QEvent::Paint, controls.list);
    // -1 stands for a moment not reached yet, which no paint count can be mistaken for.
    int beforeEnd = -1;
    int atEnd = -1;
    int emissions = 0;
    QObject watcher; // a start takes down the window's own handlers of the signal
    // Connected before the run's own handler: it runs in the last server's emission after that
    // row's own repaint and before the end of the run.
    connect(&window, &MainWindow::pingFinished, &watcher, [&] {
        // Qt calls the slots of a signal in the order they were connected, and both measurements
        // rest on that. Moving either connect() to the other side of the press would change what
        // is counted.
        if (++emissions == servers.size())
            beforeEnd = paints.count();
    });
    controls.start->click();
    // Connected after it: it runs once the end of the run has returned, with no event handled
    // in between.
    connect(&window, &MainWindow::pingFinished, &watcher, [&] {
        // For the first nine servers the run is still on, so atEnd keeps its -1 until the tenth.
        if (!probe.testing())
            atEnd = paints.count();
    });
    QTRY_VERIFY_WITH_TIMEOUT(atEnd >= 0, 20000);
    // Lets a paint that was merely scheduled arrive, so that the final count would differ from
    // atEnd.
    QTest::qWait(200);
    controls.list->removeEventFilter(&paints);
    QVERIFY(beforeEnd >= 0);

    QCOMPARE(bestRows(window), QList<int>({ 8 }));
    QCOMPARE(atEnd - beforeEnd, 1); // at once, before the notification holds the thread
    QCOMPARE(paints.count(), atEnd); // and nothing left over for later
    QVERIFY(!rowsOf(window).at(8)->shownRect.isEmpty());
    QCOMPARE(rowsOf(window).at(9)->resultText, QStringLiteral("5.0/5.0/5.0/0.1"));
}

void TestTestRun::realPingOnLoopback()
{
    if (QStandardPaths::findExecutable(QStringLiteral("ping")).isEmpty())
        QSKIP("no ping installed");
    MainWindow window;
    const QStringList loopback { "127.0.0.1", "127.0.0.2", "127.42.0.1" };
    MainWindowProbe(window).setDnsList(loopback);

    QVERIFY(runToEnd(window, 30000));
    // Anchored at both ends, so a row with a loss note such as "丢包 1/3" does not match: a full set
    // of replies is expected.
    const QRegularExpression fourNumbers(
        QStringLiteral("^\\d+\\.\\d+/\\d+\\.\\d+/\\d+\\.\\d+/\\d+\\.\\d+$"));
    const QStringList results = rowTexts(window);
    QCOMPARE(results.size(), 3);
    for (const QString &summary : results)
        QVERIFY2(fourNumbers.match(summary).hasMatch(), qPrintable(summary));
    // The best row is one that answered.
    QCOMPARE(bestRows(window).size(), 1);
    QVERIFY(loopback.contains(bestAddress(window)));
    QVERIFY(results.at(bestRows(window).first()) != failure);
}

VELTRAND_TEST_MAIN(TestTestRun)
#include "tst_testrun.moc"
