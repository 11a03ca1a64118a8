// SPDX-License-Identifier: GPL-3.0-or-later
// Not a test: measures what a long server list costs the window built as main() builds it (without
// the single-instance lock). A list server on 127.0.0.1:8080 (run it in tests/sessions/in-netns.sh)
// serves SERVERS loopback addresses, 127.0.0.1 upwards; the update button takes them, then the
// start button runs the test over them with whatever `ping` is first on PATH (scripts/benchmark.sh
// puts one there that answers at once, so that the window's own work is all there is to see).
//   veltrand_listbench SERVERS [full]
// Prints key=value lines. With "full" the run goes on to its end, and first comes
//   run servers=N cost10_ms= cost1000_ms= costlast_ms= fork10_ms= fork1000_ms= forklast_ms=
//       paint10_ms= paint1000_ms= paintlast_ms= heap_b= process_heap_b= rss_kb= finish_ms= run_s=
// each server's time from the previous ping's end to its own (the ping's own work included, the
// same for every server), the time from asking for its process to its program running (the
// fork and the exec), and the list's repaints while it runs (-1: none, the rows being out of
// view), each the median of 20 servers from the 10th, the 1000th and the 20th from the end on;
// the heap and the resident memory each finished server adds (from the 1000th to the last),
// against the heap that a plain finished QProcess running the same ping keeps; the run's last
// step (the last ping's end to the return of the run's end); the whole run. Then, in any case,
//   list servers=N accessible=0|1 take_ms= take_stall_ms= start_stall_ms=
// the time from the list server's complete answer to the new rows' first drawing, the longest
// time the event loop stood still from the press of the update button until then, and from the
// press of the start button until the 20th server has finished; accessible=1 where Qt talks to
// an accessibility bus (tests/screenreader/with-accessibility-bus.sh).
#include "app/startup.h"
#include "controls.h"
#include "list/multilistview.h"
#include "listserver.h"
#include "processwatch.h"
#include "testmain.h"
#include "window/mainwindow.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <cstdio>

namespace {
const int pingCount = 3; // echo requests a server, as the window sends them

qint64 heapBytes()
{
    return static_cast<qint64>(mallinfo2().uordblks);
}

long residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

double ms(qint64 nanoseconds)
{
    return nanoseconds / 1e6;
}

// The median of `count` values from `from` on (as many as there are).
double medianOf(const QVector<qint64> &values, int from, int count = 20)
{
    QVector<qint64> part = values.mid(qMax(0, from), count);
    part.removeAll(-1);
    if (part.isEmpty())
        return -1;
    std::sort(part.begin(), part.end());
    const int n = part.size();
    return ms(n % 2 ? part.at(n / 2) : (part.at(n / 2 - 1) + part.at(n / 2)) / 2);
}

QByteArray listBody(int servers)
{
    QByteArray body;
    for (int i = 1; i <= servers; ++i)
        body += "127." + QByteArray::number((i >> 16) & 255) + '.'
            + QByteArray::number((i >> 8) & 255) + '.' + QByteArray::number(i & 255) + '\n';
    return body;
}

// The longest time a 0 ms timer went without firing while the watch ticks.
class Ticker
{
public:
    explicit Ticker(const QElapsedTimer &clock)
        : clock(clock)
    {
        ticks.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticks, &QTimer::timeout, &ticks, [this] { tick(); });
    }
    void start()
    {
        longest = 0;
        last = clock.nsecsElapsed();
        ticks.start(0);
    }
    // The longest gap up to now, the one still open included.
    qint64 stop()
    {
        ticks.stop();
        tick();
        return longest;
    }

private:
    void tick()
    {
        const qint64 now = clock.nsecsElapsed();
        longest = qMax(longest, now - last);
        last = now;
    }

    const QElapsedTimer &clock;
    QTimer ticks;
    qint64 last = 0;
    qint64 longest = 0;
};

// Times each paint of a widget: the widget paints inside this filter, which then swallows the
// event it has handled. Each paint's time goes to the slot of the servers finished by then; the
// end of the first paint since `paints` was last set to 0 is kept.
class PaintTimer : public QObject
{
public:
    PaintTimer(QWidget *widget, const QElapsedTimer &clock)
        : QObject(widget)
        , clock(clock)
    {
        widget->installEventFilter(this);
    }
    int paints = 0;
    qint64 firstEndNs = -1;
    int finished = 0;
    QVector<qint64> byServer;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || inside)
            return false;
        inside = true;
        const qint64 before = clock.nsecsElapsed();
        watched->event(event);
        const qint64 after = clock.nsecsElapsed();
        if (finished < byServer.size())
            byServer[finished] = after - before;
        if (paints++ == 0)
            firstEndNs = after;
        inside = false;
        return true;
    }

private:
    const QElapsedTimer &clock;
    bool inside = false;
};

// Each ping's times: from asking for its process to its program running (the fork and the exec),
// its end, and the time from the previous ping's end to its own.
class PingTimes
{
public:
    PingTimes(const QElapsedTimer &clock, int pings)
        : clock(clock)
        , endNs(pings, -1)
        , cycleNs(pings, -1)
        , forkNs(pings, -1)
    {
    }

    // Called as the process starts, before its fork. Running comes once its program runs,
    // NotRunning right before finished() and the window's own handler of it.
    void watch(QProcess *process, int index)
    {
        const qint64 asked = clock.nsecsElapsed();
        QObject::connect(process, &QProcess::stateChanged, process,
                         [this, index, asked](QProcess::ProcessState state) {
                             if (index >= endNs.size())
                                 return;
                             const qint64 now = clock.nsecsElapsed();
                             if (state == QProcess::Running)
                                 forkNs[index] = now - asked;
                             if (state != QProcess::NotRunning)
                                 return;
                             endNs[index] = now;
                             if (index > 0 && endNs.at(index - 1) >= 0)
                                 cycleNs[index] = now - endNs.at(index - 1);
                         });
    }

    const QElapsedTimer &clock;
    QVector<qint64> endNs, cycleNs, forkNs;
};

// The heap that one finished QProcess keeps once its output has been read, run as the window runs
// its pings: started from the event loop, its error output nowhere, read and left as it ended, and
// watched as the run's are (the watch's connection takes memory too).
qint64 finishedProcessHeap(const QString &program, const QStringList &arguments, int processes)
{
    QElapsedTimer clock;
    clock.start();
    PingTimes times(clock, 0);
    QObject owner;
    const qint64 before = heapBytes();
    for (int i = 0; i < processes; ++i) {
        auto *process = new QProcess(&owner);
        process->setStandardErrorFile(QProcess::nullDevice());
        QEventLoop loop;
        QObject::connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), &loop,
                         [process, &loop] {
                             process->readAllStandardOutput();
                             loop.quit();
                         });
        process->start(program, arguments, QIODevice::ReadWrite);
        times.watch(process, i);
        loop.exec();
    }
    return (heapBytes() - before) / processes;
}

// Presses start and measures the run over `servers` (to its end, or up to the 20th server's end
// without `full`); prints the run line with `full`, and returns the longest stall up to the 20th.
qint64 measureRun(MainWindow &window, const Controls &controls, int servers, bool full)
{
    QElapsedTimer clock;
    clock.start();
    Ticker ticker(clock);
    PingTimes times(clock, servers);
    PaintTimer paints(controls.list, clock);
    paints.byServer.fill(-1, servers);
    const int last = full ? servers : qMin(20, servers);
    qint64 startStall = -1;
    qint64 heapAt1000 = -1;
    long rssAt1000 = -1;
    qint64 runEndNs = 0;
    QEventLoop loop;
    int pings = 0;
    const ProcessWatch watch([&](QProcess *process) { times.watch(process, pings++); });
    QObject::connect(&window, &MainWindow::pingFinished, &loop, [&] {
        const int finished = ++paints.finished;
        if (finished == qMin(20, servers))
            startStall = ticker.stop();
        if (finished == 1000) {
            heapAt1000 = heapBytes();
            rssAt1000 = residentKilobytes();
        }
    });
    ticker.start();
    controls.start->click();
    // Connected after the run's own handler of the signal: it runs once the run's end, or the
    // start of the next ping, has returned.
    QObject::connect(&window, &MainWindow::pingFinished, &loop, [&] {
        if (paints.finished == last) {
            runEndNs = clock.nsecsElapsed();
            loop.quit();
        }
    });
    loop.exec();
    if (!full)
        return startStall;

    const qint64 heapAtEnd = heapBytes();
    const long rssAtEnd = residentKilobytes();
    const bool pastThousand = servers > 1000;
    const int counted = pastThousand ? servers - 1000 : servers;
    const QStringList arguments { QStringLiteral("-W"), QStringLiteral("1"),
                                  QStringLiteral("-c"), QString::number(pingCount),
                                  QStringLiteral("--"), QStringLiteral("127.0.0.1") };
    const qint64 processHeap = finishedProcessHeap(QStringLiteral("ping"), arguments, 200);
    std::printf("run servers=%d cost10_ms=%.2f cost1000_ms=%.2f costlast_ms=%.2f fork10_ms=%.2f "
                "fork1000_ms=%.2f forklast_ms=%.2f paint10_ms=%.3f paint1000_ms=%.3f "
                "paintlast_ms=%.3f heap_b=%lld process_heap_b=%lld rss_kb=%.2f finish_ms=%.2f "
                "run_s=%.1f\n",
                servers, medianOf(times.cycleNs, 10), medianOf(times.cycleNs, 1000),
                medianOf(times.cycleNs, servers - 20), medianOf(times.forkNs, 10),
                medianOf(times.forkNs, 1000), medianOf(times.forkNs, servers - 20),
                medianOf(paints.byServer, 10), medianOf(paints.byServer, 1000),
                medianOf(paints.byServer, servers - 20),
                static_cast<long long>((heapAtEnd - (pastThousand ? heapAt1000 : 0)) / counted),
                static_cast<long long>(processHeap),
                pastThousand ? double(rssAtEnd - rssAt1000) / counted : -1.0,
                ms(runEndNs - times.endNs.at(servers - 1)), runEndNs / 1e9);
    return startStall;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    qputenv("VELTRAND_LIST_HOST", "127.0.0.1");
    Application app(argc, argv);
    const int servers = qMax(1, app.arguments().value(1, QStringLiteral("100")).toInt());
    const bool full = app.arguments().value(2) == QLatin1String("full");
    // The window writes a debug line for every ping and the whole list once.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});

    ListServer server;
    if (!server.listen()) {
        std::fprintf(stderr, "listbench: cannot listen on 127.0.0.1:8080\n");
        return 1;
    }
    server.enqueue(ListServer::ok(listBody(servers)));

    Startup::describeApplication(app);
    MainWindow window;
    Startup::presentWindow(window);
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    const Controls controls(window);
    controls.next->click();
    QTest::qWait(500);

    QElapsedTimer clock;
    clock.start();
    Ticker ticker(clock);
    qint64 answeredNs = -1;
    qint64 shownNs = -1;
    QEventLoop loop;
    PaintTimer paints(controls.list, clock);
    ticker.start();
    controls.update->click();
    // The manager's own handler of the answer runs right before the window takes the list: a
    // paint of the list after it shows the new rows.
    for (auto *manager : window.findChildren<QNetworkAccessManager *>()) {
        QObject::connect(manager, &QNetworkAccessManager::finished, &loop, [&] {
            answeredNs = clock.nsecsElapsed();
            paints.paints = 0;
        });
    }
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (answeredNs >= 0 && paints.paints > 0
            && controls.progress->maximum() == servers * pingCount) {
            shownNs = paints.firstEndNs;
            loop.quit();
        }
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    poll.start(0);
    loop.exec();
    poll.stop();
    const qint64 takeStall = ticker.stop();
    if (shownNs < 0) {
        std::fprintf(stderr, "listbench: the list was not taken and shown within 60 s\n");
        return 1;
    }
    QTest::qWait(200);

    const qint64 startStall = measureRun(window, controls, servers, full);
    std::printf("list servers=%d accessible=%d take_ms=%.2f take_stall_ms=%.2f "
                "start_stall_ms=%.2f\n",
                servers, QAccessible::isActive() ? 1 : 0, ms(shownNs - answeredNs), ms(takeStall),
                ms(startStall));
    return 0;
}
