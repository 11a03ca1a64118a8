// SPDX-License-Identifier: GPL-3.0-or-later
// Faults of what the window depends on: a ping that crashes, hangs or floods its output, a list
// server that sends garbage, a notification service that refuses or never answers, and the window
// closed while work is under way. Each time the run or the download ends, nothing already measured
// is lost and the window goes on working.
#include "controls.h"
#include "list/multilistitem.h"
#include "list/multilistview.h"
#include "mainwindowprobe.h"
#include "testmain.h"

#include "debugcapture.h"
#include "eventcounter.h"
#include "fakeprograms.h"
#include "listserver.h"
#include "messageboxanswerer.h"
#include "notificationservice.h"
#include "processes.h"
#include "processwatch.h"
#include "stallwatch.h"
#include "testruns.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <memory>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// The allocator of a sanitizer build holds freed memory back, so peak memory says little there.
constexpr bool memoryMeasurable = false;
#else
constexpr bool memoryMeasurable = true;
#endif

class TestFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void pingFaults_data();
    void pingFaults();
    void garbageList_data();
    void garbageList();
    void notificationFaults_data();
    void notificationFaults();
    void windowClosed_data();
    void windowClosed();

private:
    std::unique_ptr<NotificationService> service;
};

namespace {
const QString failure = QStringLiteral("000/999/999/0");
const QStringList loopback { "127.0.0.1", "127.0.0.2", "127.0.0.3" };
const int pingTimeLimitMs = 1500;

// Set in the copies of this program that windowClosed starts.
bool inChild()
{
    return qEnvironmentVariableIsSet("VELTRAND_TEST_CHILD");
}

// A fake ping: 127.0.0.2 runs `body` (which ends the call), the others answer at once, and
// 127.0.0.3 is the quickest.
void installPingWithFault(FakePrograms &fake, const QString &body)
{
    fake.installPing(
        { QStringLiteral("127.0.0.1 1.0/3.0/5.0/1.0"), QStringLiteral("* 1.0/2.0/3.0/0.5") }, 0,
        QStringLiteral("if [ \"$address\" = 127.0.0.2 ]; then\n"
                       "    echo $$ >> \"$here/pids\"\n"
                       "%1\n"
                       "fi")
            .arg(body));
}

// The processes the window has started and not yet let go.
QList<QProcess *> processesOf(const MainWindow &window)
{
    return window.findChildren<QProcess *>(QString(), Qt::FindDirectChildrenOnly);
}

qint64 statusKb(const QByteArray &field)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Sets the peak resident size back to the current one.
bool resetPeakMemory()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    return file.open(QIODevice::WriteOnly) && file.write("5") == 1;
}

// Lines of bytes from a fixed pseudo-random sequence: every byte but the line feed, NUL (which
// ends a list) and the unit separator (which the fake's record of a call uses).
QByteArray binaryLines(int count)
{
    QByteArray body;
    quint32 state = 20261218;
    const auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return state >> 16;
    };
    for (int line = 0; line < count; ++line) {
        const int length = 1 + int(next() % 40);
        for (int i = 0; i < length; ++i) {
            char byte;
            do
                byte = char(next() & 0xff);
            while (byte == '\n' || byte == '\0' || byte == '\x1f');
            body += byte;
        }
        body += '\n';
    }
    return body;
}

// Runs `testCase` of this program in a copy of it and expects a clean exit.
void runChild(const QString &testCase, const QString &fakeDirectory)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELTRAND_TEST_CHILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("VELTRAND_FAKE_DIR"), fakeDirectory);
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), { testCase });
    QVERIFY(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             output.constData());
}
} // namespace

void TestFaults::initTestCase()
{
    if (inChild())
        return;
    ListServer::serveThisProcess();
    service = std::make_unique<NotificationService>();
    QVERIFY(service->isRegistered());
}

void TestFaults::cleanup()
{
    MainWindowProbe::restoreTimeLimits();
}

void TestFaults::pingFaults_data()
{
    QTest::addColumn<QString>("body"); // what the ping of 127.0.0.2 does
    QTest::addColumn<QString>("summary"); // the summary it gets
    QTest::addColumn<QProcess::ExitStatus>("exitStatus");
    QTest::addColumn<bool>("timedOut"); // ended by the time limit
    QTest::addColumn<bool>("floods"); // its output must not be held in memory

    const QString statistics
        = QStringLiteral("printf '\\n--- 127.0.0.2 ping statistics ---\\n"
                         "rtt min/avg/max/mdev = 4.0/4.5/5.0/0.5 ms\\n'\nexit 0");
    QTest::newRow("crashes") << "echo 'PING 127.0.0.2 (127.0.0.2) 56(84) bytes of data.'\n"
                                "ulimit -c 0\n"
                                "kill -SEGV $$\n"
                                "exit 0"
                             << failure << QProcess::CrashExit << false << false;
    QTest::newRow("hangs") << "exec sleep 60" << failure << QProcess::CrashExit << true << false;
    QTest::newRow("statistics, then hangs")
        << "echo 'rtt min/avg/max/mdev = 0.1/0.2/0.3/0.1 ms'\nexec sleep 60" << failure
        << QProcess::CrashExit << true << false;
    QTest::newRow("32 MiB of reply lines")
        << "yes '64 bytes from 127.0.0.2: icmp_seq=1 ttl=64 time=0.031 ms' | head -c 32M\n"
            + statistics
        << "4.0/4.5/5.0/0.5" << QProcess::NormalExit << false << true;
    QTest::newRow("32 MiB on standard error")
        << "yes 'ping: sendmsg: No buffer space available' | head -c 32M >&2\n" + statistics
        << "4.0/4.5/5.0/0.5" << QProcess::NormalExit << false << true;
}

void TestFaults::pingFaults()
{
    QFETCH(QString, body);
    QFETCH(QString, summary);
    QFETCH(QProcess::ExitStatus, exitStatus);
    QFETCH(bool, timedOut);
    QFETCH(bool, floods);

    FakePrograms fake;
    installPingWithFault(fake, body);
    MainWindow window;
    MainWindowProbe(window).setDnsList(loopback);
    Controls(window).showTestPage(window);
    MessageBoxAnswerer boxes;
    QVERIFY(resetPeakMemory());
    const qint64 residentKb = statusKb("VmRSS");
    StallWatch stalls;
    QElapsedTimer clock;
    clock.start();
    {
        // Only the ping of 127.0.0.2 meets the shortened time limit; the others keep the
        // program's own, so that on a busy machine they cannot reach it first. A ping takes its
        // limit as it starts: shortened as the ping before it starts, given back as it starts.
        const ProcessWatch limits([timedOut](QProcess *process) {
            if (!timedOut)
                return;
            if (process->arguments().constLast() == QLatin1String("127.0.0.1"))
                MainWindowProbe::setPingTimeLimit(pingTimeLimitMs);
            else
                MainWindowProbe::restoreTimeLimits();
        });
        QVERIFY(runToEnd(window));
    }
    const qint64 elapsed = clock.elapsed();
    const qint64 peakGrowthKb = statusKb("VmHWM") - residentKb;

    QCOMPARE(rowTexts(window), QStringList({ "1.0/3.0/5.0/1.0", summary, "1.0/2.0/3.0/0.5" }));
    QCOMPARE(bestRows(window), QList<int> { 2 });
    QCOMPARE(bestAddress(window), QStringLiteral("127.0.0.3"));
    QCOMPARE(processesOf(window).at(1)->exitStatus(), exitStatus);
    QCOMPARE(fake.calls(QStringLiteral("ping")).size(), 3);
    QVERIFY(boxes.seen().isEmpty());
    QVERIFY2(
        stalls.longestMs() < 250,
        qPrintable(QStringLiteral("event loop stood still for %1 ms").arg(stalls.longestMs())));
    const QList<qint64> faulty = Processes::recorded(fake.directory());
    QCOMPARE(faulty.size(), 1);
    QVERIFY(!Processes::running(faulty.first()));
    if (timedOut)
        QVERIFY2(elapsed >= pingTimeLimitMs && elapsed < pingTimeLimitMs + 5000,
                 qPrintable(QString::number(elapsed)));
    if (floods && memoryMeasurable)
        QVERIFY2(peakGrowthKb < 8 * 1024,
                 qPrintable(QStringLiteral("peak memory grew by %1 KiB").arg(peakGrowthKb)));

    // The next run goes through on its own results.
    installPingWithFault(fake, "echo 'rtt min/avg/max/mdev = 0.1/0.2/0.3/0.1 ms'\nexit 0");
    QVERIFY(runToEnd(window));
    QCOMPARE(bestAddress(window), QStringLiteral("127.0.0.2"));
    QCOMPARE(rowTexts(window),
             QStringList({ "1.0/3.0/5.0/1.0", "0.1/0.2/0.3/0.1", "1.0/2.0/3.0/0.5" }));
}

void TestFaults::garbageList_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("entries"); // empty: the answer is refused
    QTest::addColumn<QString>("sentence"); // the box's first line, a pattern

    const QString leftOut = "^已载入 2 个服务器。列表中有 \\d+ 行不是 IPv4 或 IPv6 "
                            "地址，已略去：请联系列表服务器的管理员。$";
    QTest::newRow("binary bytes") << binaryLines(100) << QStringList()
                                  << "^列表服务器的回答不是服务器列表：.*当前列表保持不变。$";
    QTest::newRow("binary bytes around addresses")
        << QByteArray("127.0.0.1\n" + binaryLines(100) + "127.0.0.3\n")
        << QStringList { "127.0.0.1", "127.0.0.3" } << leftOut;
    // Longer than the kernel lets one argument of a program be.
    QTest::newRow("a line of 200 KiB")
        << QByteArray("127.0.0.1\n" + QByteArray(200 * 1024, '7') + "\n127.0.0.3\n")
        << QStringList { "127.0.0.1", "127.0.0.3" } << leftOut;
}

void TestFaults::garbageList()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, entries);
    QFETCH(QString, sentence);

    FakePrograms fake;
    fake.installPing({ QStringLiteral("* 1.0/2.0/3.0/0.5") });
    ListServer server;
    QVERIFY(server.listen());
    server.enqueue(ListServer::ok(body));
    MainWindow window;
    const Controls controls(window);
    controls.showTestPage(window);
    const QStringList before = builtInServers();
    MessageBoxAnswerer boxes;

    controls.update->click();
    QVERIFY(boxes.waitForBoxes(1));
    const QStringList list = entries.isEmpty() ? before : entries;
    QCOMPARE(rowLines(window), untestedLines(list));

    // The box says what was left out, and shows a piece of the first such line that cannot
    // break its text.
    const QString text = boxes.seen().first().text;
    const QStringList lines = text.split('\n');
    // A refused answer names the address it came from on a line of its own.
    QCOMPARE(lines.size(), entries.isEmpty() ? 3 : 2);
    if (entries.isEmpty())
        QCOMPARE(lines.at(2), QStringLiteral("列表地址：http://127.0.0.1:8080/DNSList"));
    QVERIFY2(QRegularExpression(sentence).match(lines.at(0)).hasMatch(), qPrintable(text));
    const QRegularExpressionMatch shown
        = QRegularExpression("^略去的第一行：“(.+)”$").match(lines.at(1));
    QVERIFY2(shown.hasMatch(), qPrintable(text));
    QVERIFY2(shown.captured(1).size() <= 61, qPrintable(text));
    for (const QChar c : shown.captured(1))
        QVERIFY2(c.category() != QChar::Other_Control && c.category() != QChar::Other_Format,
                 qPrintable(text));

    QVERIFY(runToEnd(window, 60000));
    QList<QStringList> calls;
    for (const QString &entry : list)
        calls << pingArguments(entry);
    QCOMPARE(fake.calls(QStringLiteral("ping")), calls);
    QCOMPARE(rowTexts(window),
             QVector<QString>(list.size(), QStringLiteral("1.0/2.0/3.0/0.5")).toList());
    QVERIFY(list.contains(bestAddress(window)));
    QCOMPARE(boxes.seen().size(), 1);
}

void TestFaults::notificationFaults_data()
{
    QTest::addColumn<int>("answer"); // a NotificationService::Answer; -1: no service
    QTest::addColumn<QString>("reason"); // part of the error message
    QTest::newRow("refuses") << int(NotificationService::Answer::Error) << "too many notifications";
    QTest::newRow("never answers")
        << int(NotificationService::Answer::Never) << "Did not receive a reply";
    QTest::newRow("missing") << -1 << "org.freedesktop.Notifications";
}

void TestFaults::notificationFaults()
{
    QFETCH(int, answer);
    QFETCH(QString, reason);

    service.reset();
    std::unique_ptr<NotificationService> faulty;
    if (answer >= 0) {
        faulty = std::make_unique<NotificationService>(NotificationService::Answer(answer));
        QVERIFY(faulty->isRegistered());
    }
    FakePrograms fake;
    fake.installPing({ QStringLiteral("* 1.5/2.5/3.5/0.5") });
    MainWindow window;
    const Controls controls(window);
    MainWindowProbe(window).setDnsList({ QStringLiteral("127.0.0.1") });
    controls.showTestPage(window);
    DebugCapture debug;
    EventCounter paints(QEvent::Paint, controls.list);
    StallWatch stalls;

    QVERIFY(runToEnd(window, 60000));
    QCOMPARE(rowLines(window), QStringList { "127.0.0.1|1.5/2.5/3.5/0.5" });
    QCOMPARE(bestRows(window), QList<int> { 0 });
    const QStringList errors = debug.lines().filter(QRegularExpression("^D-Bus Error: \""));
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(reason), qPrintable(errors.first()));
    if (faulty)
        QCOMPARE(faulty->calls().size(), 1); // delivered, whatever the answer
    // The call held the window for a moment at most, and it paints again right away.
    QVERIFY2(
        stalls.longestMs() < 3000,
        qPrintable(QStringLiteral("event loop stood still for %1 ms").arg(stalls.longestMs())));
    const int painted = paints.count();
    controls.list->update();
    QTRY_VERIFY_WITH_TIMEOUT(paints.count() > painted, 1000);

    faulty.reset();
    service = std::make_unique<NotificationService>();
    QVERIFY(service->isRegistered());
}

void TestFaults::windowClosed_data()
{
    QTest::addColumn<bool>("duringRun"); // else during a list download
    QTest::newRow("during a run") << true;
    QTest::newRow("during a list download") << false;
}

void TestFaults::windowClosed()
{
    QFETCH(bool, duringRun);
    if (!inChild()) {
        FakePrograms fake;
        fake.install(QStringLiteral("ping"),
                     QStringLiteral("echo $$ >> \"$here/pids\"\nexec sleep 60"));
        runChild(QStringLiteral("windowClosed:") + QLatin1String(QTest::currentDataTag()),
                 fake.directory());
        const QList<qint64> started = Processes::recorded(fake.directory());
        QCOMPARE(started.size(), duringRun ? 1 : 0);
        for (qint64 pid : started)
            QVERIFY(!Processes::running(pid));
        return;
    }

    // As in the program itself: the event loop runs until the window is closed. The built-in
    // servers are public: never without the fake ping of the parent.
    QVERIFY2(FakePrograms::firstOnPath(QStringLiteral("ping")), "no fake ping first on PATH");
    const QString fakeDirectory = qEnvironmentVariable("VELTRAND_FAKE_DIR");
    ListServer server; // answers nothing
    QVERIFY(server.listen());
    auto window = std::make_unique<MainWindow>();
    const Controls controls(*window);
    controls.showTestPage(*window);
    if (duringRun)
        controls.start->click();
    else
        controls.update->click();
    QTimer poll;
    connect(&poll, &QTimer::timeout, &poll, [&] {
        if (duringRun ? Processes::recorded(fakeDirectory).isEmpty() : server.requests().isEmpty())
            return;
        poll.stop();
        window->close();
    });
    poll.start(10);
    QTimer::singleShot(20000, qApp, [] { QCoreApplication::exit(1); });
    QCOMPARE(QCoreApplication::exec(), 0);
    window.reset();

    QCOMPARE(Processes::childrenOf(getpid()), QList<qint64>());
    for (qint64 pid : Processes::recorded(fakeDirectory))
        QVERIFY(!Processes::running(pid));
}

VELTRAND_TEST_MAIN(TestFaults)
#include "tst_faults.moc"
