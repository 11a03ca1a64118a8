// SPDX-License-Identifier: GPL-3.0-or-later
// The test run: one ping after the other, the rows, the progress bar, the choice and the end.
#include "list/multilistitem.h"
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
#include <QStandardPaths>
#include <QTimer>

#include <memory>
#include <signal.h>

class TestTestRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void builtInList();
    void secondRunUsesOwnResults();
    void oneServer();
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
const QStringList builtIn = builtInServers();
const QString failure = QStringLiteral("000/999/999/0");

// A fake ping that answers each address of `rtt` with that statistics line and every other one
// with no reply at all, after `delaySeconds`.
QString answering(const QMap<QString, QString> &rtt, double delaySeconds = 0)
{
    QString body = QStringLiteral("address=${*: -1}\ncase $address in\n");
    for (auto it = rtt.cbegin(); it != rtt.cend(); ++it)
        body += QStringLiteral("'%1') rtt='%2' ;;\n").arg(it.key(), it.value());
    body += QStringLiteral(
        "*) rtt= ;;\n"
        "esac\n"
        "echo \"PING $address ($address) 56(84) bytes of data.\"\n"
        "echo\n"
        "echo \"--- $address ping statistics ---\"\n"
        "if [ -n \"$rtt\" ]; then\n"
        "    echo '3 packets transmitted, 3 received, 0% packet loss, time 2003ms'\n"
        "    echo \"rtt min/avg/max/mdev = $rtt ms\"\n"
        "else\n"
        "    echo '3 packets transmitted, 0 received, 100% packet loss, time 2003ms'\n"
        "fi\n");
    if (delaySeconds > 0)
        body += QStringLiteral("sleep %1\n").arg(delaySeconds);
    return body;
}

QString debugLine(const QString &address)
{
    return QStringLiteral("\"ping\" (\"-W\", \"1\", \"-c\", \"3\", \"--\", \"%1\")").arg(address);
}

QStringList pingLines(const DebugCapture &debug)
{
    QStringList lines;
    for (const QString &line : debug.lines())
        if (line.startsWith(QLatin1String("\"ping\"")))
            lines << line;
    return lines;
}

QList<int> colouredRows(const MainWindowProbe &probe)
{
    QList<int> rows;
    for (int i = 0; i < probe.listItems().size(); ++i) {
        auto *row = qobject_cast<MultiListItem *>(probe.listItems().at(i));
        if (row->useColor)
            rows << i;
    }
    return rows;
}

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
    for (int i = 0; i < events.size(); ++i) {
        if (events.at(i) != (i % 2 ? QLatin1String("ping end") : QLatin1String("ping start")))
            return false;
    }
    return events.size() % 2 == 0;
}

} // namespace

void TestTestRun::initTestCase()
{
    service = std::make_unique<NotificationService>();
    QVERIFY(service->isRegistered());
}

void TestTestRun::cleanupTestCase()
{
    service.reset();
}

void TestTestRun::builtInList()
{
    FakePrograms fake;
    fake.install(QStringLiteral("ping"),
                 answering({ { builtIn[0], "21.304/23.118/25.902/1.953" },
                             { builtIn[1], "22.871/24.560/27.044/1.712" },
                             { builtIn[2], "8.112/9.034/10.457/0.961" },
                             { builtIn[3], "8.907/10.266/12.030/1.284" } }));
    MainWindow window;
    MainWindowProbe probe(window);
    QSignalSpy progress(probe.testProgressBar(), &QProgressBar::valueChanged);
    QSignalSpy finished(&window, &MainWindow::pingFinished);
    DebugCapture debug;
    const int notifications = service->calls().size();

    QVERIFY(runToEnd(probe));

    QCOMPARE(values(progress), QList<int>({ 1, 3, 6, 9, 12, 15 }));
    QCOMPARE(finished.count(), 5);
    QCOMPARE(service->calls().size(), notifications + 1);
    const QStringList summaries { "21.304/23.118/25.902/1.953", "22.871/24.560/27.044/1.712",
                                  "8.112/9.034/10.457/0.961", "8.907/10.266/12.030/1.284",
                                  failure };
    QCOMPARE(probe.pingResults().toList(), summaries);
    QCOMPARE(rowTexts(probe), summaries);
    QCOMPARE(probe.avgDelays(), QVector<double>({ 23.118, 24.560, 9.034, 10.266, 999 }));
    QCOMPARE(probe.bestIndex(), 2);
    QCOMPARE(probe.bestDns(), QStringLiteral("223.5.5.5"));
    QCOMPARE(colouredRows(probe), QList<int>({ 2 }));
    QCOMPARE(qobject_cast<MultiListItem *>(probe.listItems().at(2))->textColor, QColor(Qt::red));
    QVERIFY(!probe.testing());
    QCOMPARE(probe.nextIndex(), probe.dnsCount() + 1);

    QCOMPARE(probe.processList().size(), 5);
    for (int i = 0; i < 5; ++i) {
        QProcess *process = probe.processList().at(i);
        QVERIFY(process);
        QCOMPARE(process->parent(), &window);
        QCOMPARE(process->state(), QProcess::NotRunning);
        QCOMPARE(process->arguments(), pingArguments(builtIn.at(i)));
    }
    QList<QStringList> expectedCalls;
    QStringList expectedLines;
    for (const QString &address : builtIn) {
        expectedCalls << pingArguments(address);
        expectedLines << debugLine(address);
    }
    QCOMPARE(fake.calls(QStringLiteral("ping")), expectedCalls);
    QCOMPARE(pingLines(debug), expectedLines);
    QVERIFY2(oneAtATime(fake.events()), qPrintable(fake.events().join(QLatin1Char(','))));

    // The run's own handler and the five finished handlers, all taken down at the end.
    QCOMPARE(probe.connectionList().size(), 6);
    for (const QMetaObject::Connection &connection : probe.connectionList())
        QVERIFY(!connection);
    QVERIFY(!probe.lastConnection());
}

void TestTestRun::secondRunUsesOwnResults()
{
    FakePrograms fake;
    fake.install(QStringLiteral("ping"),
                 answering({ { builtIn[0], "1.0/5.0/9.0/1.0" },
                             { builtIn[2], "1.0/2.0/3.0/1.0" },
                             { builtIn[4], "1.0/3.0/5.0/1.0" } }));
    MainWindow window;
    MainWindowProbe probe(window);
    QVERIFY(runToEnd(probe));
    QCOMPARE(probe.bestDns(), builtIn[2]);

    // Now the first winner does not answer, and the fourth server is quickest.
    fake.install(QStringLiteral("ping"),
                 answering({ { builtIn[0], "1.0/5.0/9.0/1.0" },
                             { builtIn[1], "1.0/4.0/9.0/1.0" },
                             { builtIn[3], "1.0/3.5/9.0/1.0" },
                             { builtIn[4], "1.0/3.5/5.0/1.0" } },
                           0.2));
    probe.ui()->start_Test_Btn->click();
    QVERIFY(probe.testing());
    QCOMPARE(rowTexts(probe), QVector<QString>(5, QStringLiteral("待测试")).toList());
    QVERIFY(colouredRows(probe).isEmpty());
    QVERIFY(probe.bestDns().isEmpty());
    QVERIFY(probe.pingResults().isEmpty());
    QVERIFY(probe.avgDelays().isEmpty());
    QCOMPARE(probe.processList().size(), 1);
    QCOMPARE(probe.testProgressBar()->value(), 1);

    QVERIFY(QTest::qWaitFor([&] { return !probe.testing(); }, 20000));
    QCOMPARE(probe.avgDelays(), QVector<double>({ 5.0, 4.0, 999, 3.5, 3.5 }));
    QCOMPARE(probe.bestIndex(), 3);
    QCOMPARE(probe.bestDns(), builtIn[3]);
    QCOMPARE(colouredRows(probe), QList<int>({ 3 }));
    QCOMPARE(probe.processList().size(), 5);
}

void TestTestRun::oneServer()
{
    FakePrograms fake;
    fake.install(QStringLiteral("ping"), answering({ { "127.0.0.1", "0.1/0.2/0.3/0.1" } }));
    MainWindow window;
    MainWindowProbe probe(window);
    probe.setDnsList({ QStringLiteral("127.0.0.1") });
    QSignalSpy progress(probe.testProgressBar(), &QProgressBar::valueChanged);
    QSignalSpy finished(&window, &MainWindow::pingFinished);

    QVERIFY(runToEnd(probe));
    QCOMPARE(values(progress), QList<int>({ 1, 3 }));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(probe.bestDns(), QStringLiteral("127.0.0.1"));
    QCOMPARE(probe.nextIndex(), 2);
    QCOMPARE(rowTexts(probe), QStringList { "0.1/0.2/0.3/0.1" });
    QCOMPARE(colouredRows(probe), QList<int>({ 0 }));
}

void TestTestRun::pressDuringRun()
{
    FakePrograms fake;
    fake.install(QStringLiteral("ping"), answering({ { "127.0.0.2", "0.1/0.2/0.3/0.1" } }, 0.3));
    MainWindow window;
    MainWindowProbe probe(window);
    probe.setDnsList({ QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2") });
    MessageBoxAnswerer boxes;
    probe.ui()->start_Test_Btn->click();
    QVERIFY(QTest::qWaitFor([&] { return probe.processList().size() == 2; }, 10000));

    const QVector<QProcess *> processes = probe.processList();
    const auto rows = probe.listItems();
    const QStringList texts = rowTexts(probe);
    for (int i = 0; i < 3; ++i)
        probe.ui()->start_Test_Btn->click();
    QCOMPARE(probe.processList(), processes);
    QCOMPARE(probe.listItems(), rows);
    QCOMPARE(rowTexts(probe), texts);
    QCOMPARE(probe.nextIndex(), 2);
    QCOMPARE(probe.testProgressBar()->value(), 3);
    QVERIFY(probe.testing());

    QVERIFY(QTest::qWaitFor([&] { return !probe.testing(); }, 10000));
    QCOMPARE(fake.calls(QStringLiteral("ping")).size(), 2);
    QCOMPARE(probe.bestDns(), QStringLiteral("127.0.0.2"));
    QVERIFY(boxes.seen().isEmpty());
}

void TestTestRun::addressIsOneOperand_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("blank") << "127.0.0.1 -f";
    QTest::newRow("leading dash") << "-f";
    QTest::newRow("options and blank") << "-c 100 -i 0.2 127.0.0.1";
    QTest::newRow("end-of-options marker") << "--";
}

void TestTestRun::addressIsOneOperand()
{
    QFETCH(QString, address);
    FakePrograms fake;
    fake.install(QStringLiteral("ping"), answering({}));
    MainWindow window;
    MainWindowProbe probe(window);
    probe.setDnsList({ address });
    DebugCapture debug;

    QVERIFY(runToEnd(probe));
    QCOMPARE(fake.calls(QStringLiteral("ping")), QList<QStringList>({ pingArguments(address) }));
    QCOMPARE(pingLines(debug), QStringList { debugLine(address) });
    QCOMPARE(probe.pingResults().toList(), QStringList { failure });
}

void TestTestRun::pingCannotRun_data()
{
    QTest::addColumn<bool>("present");
    QTest::newRow("missing") << false;
    QTest::newRow("not executable") << true;
}

void TestTestRun::pingCannotRun()
{
    QFETCH(bool, present);
    FakePrograms fake;
    const QByteArray searchPath = qgetenv("PATH");
    if (present) {
        fake.install(QStringLiteral("ping"), answering({}));
        QFile::setPermissions(fake.directory() + QStringLiteral("/ping"),
                              QFile::ReadOwner | QFile::WriteOwner);
    }
    // Only the fake directory: the real ping must not be found behind it.
    qputenv("PATH", QFile::encodeName(fake.directory()));
    MainWindow window;
    MainWindowProbe probe(window);
    probe.setDnsList({ QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2") });
    MessageBoxAnswerer boxes;

    probe.ui()->start_Test_Btn->click();
    QVERIFY(boxes.waitForBoxes(1));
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
    QCOMPARE(probe.processList().size(), 1);
    QCOMPARE(probe.processList().first()->state(), QProcess::NotRunning);
    QVERIFY(probe.pingResults().isEmpty());
    QVERIFY(probe.bestDns().isEmpty());
    QTest::qWait(100);
    QCOMPARE(boxes.seen().size(), 1);

    // The start button works again once ping can be run.
    fake.install(QStringLiteral("ping"), answering({ { "127.0.0.2", "0.1/0.2/0.3/0.1" } }));
    QSignalSpy progress(probe.testProgressBar(), &QProgressBar::valueChanged);
    QVERIFY(runToEnd(probe));
    QCOMPARE(values(progress), QList<int>({ 1, 3, 6 }));
    QCOMPARE(probe.bestDns(), QStringLiteral("127.0.0.2"));
    QCOMPARE(fake.calls(QStringLiteral("ping")).size(), 2);
}

void TestTestRun::emptyList()
{
    FakePrograms fake;
    fake.install(QStringLiteral("ping"), answering({}));
    MainWindow window;
    MainWindowProbe probe(window);
    probe.setDnsList({});
    MessageBoxAnswerer boxes;
    NetworkUtils *utils = probe.networkUtils();

    probe.ui()->start_Test_Btn->click();
    QVERIFY(boxes.waitForBoxes(1));
    QCOMPARE(boxes.seen().first().parent.data(), &window);
    QCOMPARE(boxes.seen().first().icon, QMessageBox::Warning);
    QVERIFY2(boxes.seen().first().text.contains(QStringLiteral("为空")),
             qPrintable(boxes.seen().first().text));
    QVERIFY(!probe.testing());
    QVERIFY(probe.processList().isEmpty());
    QVERIFY(probe.connectionList().isEmpty());
    QCOMPARE(probe.networkUtils(), utils);
    QCOMPARE(probe.testProgressBar()->value(), 0);
    QTest::qWait(100);
    QVERIFY(fake.calls(QStringLiteral("ping")).isEmpty());
}

void TestTestRun::processDeletedWhileRunning_data()
{
    QTest::addColumn<bool>("closeWindow");
    QTest::newRow("reset") << false;
    QTest::newRow("window closed") << true;
}

void TestTestRun::processDeletedWhileRunning()
{
    QFETCH(bool, closeWindow);
    FakePrograms fake;
    fake.install(QStringLiteral("ping"),
                 QStringLiteral("echo $$ >> \"$here/pids\"\nexec sleep 30"));
    auto window = std::make_unique<MainWindow>();
    MainWindowProbe probe(*window);
    DebugCapture debug;
    QSignalSpy finished(window.get(), &MainWindow::pingFinished);

    probe.ui()->start_Test_Btn->click();
    QVERIFY(
        QTest::qWaitFor([&] { return Processes::recorded(fake.directory()).size() == 1; }, 10000));
    const qint64 pid = Processes::recorded(fake.directory()).first();
    QCOMPARE(::kill(pid_t(pid), 0), 0);

    if (closeWindow) {
        window->close();
        window.reset();
    } else {
        probe.resetTest();
    }
    QCOMPARE(::kill(pid_t(pid), 0), -1); // killed and reaped
    QTest::qWait(300);
    QCOMPARE(fake.calls(QStringLiteral("ping")).size(), 1);
    QCOMPARE(pingLines(debug).size(), 1);
    if (closeWindow)
        return;

    QCOMPARE(finished.count(), 0);
    QVERIFY(probe.pingResults().isEmpty());
    QVERIFY(probe.processList().isEmpty());
    QCOMPARE(probe.nextIndex(), 1);
    QVERIFY(!probe.testing());
    QCOMPARE(rowTexts(probe), QVector<QString>(5, QStringLiteral("待测试")).toList());

    // The next run is a single chain of its own.
    fake.install(QStringLiteral("ping"), answering({ { builtIn[1], "1.0/2.0/3.0/1.0" } }));
    QVERIFY(runToEnd(probe));
    QCOMPARE(finished.count(), 5);
    QCOMPARE(fake.calls(QStringLiteral("ping")).size(), 6);
    QVERIFY(oneAtATime(fake.events().mid(1)));
    QCOMPARE(probe.nextIndex(), 6);
    QCOMPARE(probe.bestDns(), builtIn[1]);
}

void TestTestRun::eventLoopKeepsRunning()
{
    FakePrograms fake;
    fake.install(QStringLiteral("ping"), answering({}, 1.0));
    MainWindow window;
    MainWindowProbe probe(window);
    probe.setDnsList({ QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2") });
    window.show();
    probe.ui()->stackedWidget->setCurrentWidget(probe.ui()->page_Test);
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    EventCounter paints(QEvent::Paint, probe.testProgressBar());
    QElapsedTimer clock;
    clock.start();
    StallWatch stalls;
    probe.ui()->start_Test_Btn->click();
    // A click that only the event loop can deliver, while the first ping runs.
    QTimer::singleShot(500, probe.ui()->pre_Test_Btn, [&] {
        QPushButton *button = probe.ui()->pre_Test_Btn;
        const QPoint centre = button->rect().center();
        QCoreApplication::postEvent(button,
                                    new QMouseEvent(QEvent::MouseButtonPress, centre,
                                                    Qt::LeftButton, Qt::LeftButton,
                                                    Qt::NoModifier));
        QCoreApplication::postEvent(button,
                                    new QMouseEvent(QEvent::MouseButtonRelease, centre,
                                                    Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    });
    QTest::qWait(800);
    QVERIFY(probe.testing());
    QCOMPARE(probe.ui()->stackedWidget->currentWidget(), probe.ui()->page_Intro);
    probe.ui()->stackedWidget->setCurrentWidget(probe.ui()->page_Test);
    QVERIFY(QTest::qWaitFor([&] { return !probe.testing(); }, 20000));
    const qint64 runTime = clock.elapsed();
    probe.testProgressBar()->removeEventFilter(&paints);

    QVERIFY2(runTime >= 2000, qPrintable(QString::number(runTime)));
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
    fake.install(QStringLiteral("ping"), answering(rtt));
    MainWindow window;
    MainWindowProbe probe(window);
    probe.setDnsList(servers);
    window.show();
    probe.ui()->stackedWidget->setCurrentWidget(probe.ui()->page_Test);
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    EventCounter paints(QEvent::Paint, probe.listView());
    int beforeEnd = -1;
    int atEnd = -1;
    QObject watcher; // a start takes down the window's own handlers of the signal
    // Connected before the run's own handler: it runs in the last server's emission after that
    // row's own repaint and before the end of the run.
    connect(&window, &MainWindow::pingFinished, &watcher, [&] {
        if (probe.nextIndex() == probe.dnsCount())
            beforeEnd = paints.count();
    });
    probe.ui()->start_Test_Btn->click();
    // Connected after it: it runs once the end of the run has returned, with no event handled
    // in between.
    connect(&window, &MainWindow::pingFinished, &watcher, [&] {
        if (!probe.testing())
            atEnd = paints.count();
    });
    QTRY_VERIFY_WITH_TIMEOUT(atEnd >= 0, 20000);
    QTest::qWait(200);
    probe.listView()->removeEventFilter(&paints);
    QVERIFY(beforeEnd >= 0);

    QCOMPARE(probe.bestIndex(), 8);
    QCOMPARE(atEnd - beforeEnd, 1); // at once, before the notification holds the thread
    QCOMPARE(paints.count(), atEnd); // and nothing left over for later
    const auto *best = qobject_cast<MultiListItem *>(probe.listItems().at(8));
    QVERIFY(best->useColor);
    QVERIFY(!best->shownRect.isEmpty());
    QCOMPARE(qobject_cast<MultiListItem *>(probe.listItems().at(9))->resultText,
             QStringLiteral("5.0/5.0/5.0/0.1"));
}

void TestTestRun::realPingOnLoopback()
{
    if (QStandardPaths::findExecutable(QStringLiteral("ping")).isEmpty())
        QSKIP("no ping installed");
    MainWindow window;
    MainWindowProbe probe(window);
    const QStringList loopback { "127.0.0.1", "127.0.0.2", "127.42.0.1" };
    probe.setDnsList(loopback);

    QVERIFY(runToEnd(probe, 30000));
    const QRegularExpression fourNumbers(
        QStringLiteral("^\\d+\\.\\d+/\\d+\\.\\d+/\\d+\\.\\d+/\\d+\\.\\d+$"));
    QCOMPARE(probe.pingResults().size(), 3);
    for (const QString &summary : probe.pingResults())
        QVERIFY2(fourNumbers.match(summary).hasMatch(), qPrintable(summary));
    QCOMPARE(rowTexts(probe), probe.pingResults().toList());
    QVERIFY(loopback.contains(probe.bestDns()));
    QVERIFY(probe.avgDelays().at(probe.bestIndex()) < 999);
}

VELTRAND_TEST_MAIN(TestTestRun)
#include "tst_testrun.moc"
