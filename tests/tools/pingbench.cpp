// Not a test: measures how much a test run adds to the time its ping processes take. Runs the
// flow over 127.0.0.1 .. 127.0.0.N with the real ping and prints, per run and as medians, the
// run's wall time, the sum of the processes' own lifetimes (started to finished), and the longest
// time the event loop went without turning. scripts/bench-ping.sh runs it headless.
#include "mainwindowprobe.h"
#include "testmain.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {
struct Figures
{
    double wallMs = 0;
    double pingMs = 0;
    double longestGapMs = 0;
};

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    const int n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

double ms(qint64 nanoseconds)
{
    return nanoseconds / 1e6;
}

Figures measureRun(int servers)
{
    MainWindow window;
    MainWindowProbe probe(window);
    QStringList loopback;
    for (int i = 1; i <= servers; ++i)
        loopback << QStringLiteral("127.0.0.%1").arg(i);
    probe.setDnsList(loopback);

    QElapsedTimer clock;
    qint64 pingNs = 0;
    QHash<QProcess *, qint64> startedAt;
    // stateChanged(NotRunning) comes right before finished(), ahead of the window's own handler
    // that starts the next ping inside that emission.
    const auto watch = [&](QProcess *process) {
        if (!process || startedAt.contains(process))
            return;
        startedAt.insert(process, -1);
        QObject::connect(process, &QProcess::started, process,
                         [&, process] { startedAt[process] = clock.nsecsElapsed(); });
        QObject::connect(process, &QProcess::stateChanged, process,
                         [&, process](QProcess::ProcessState state) {
                             if (state == QProcess::NotRunning && startedAt.value(process) >= 0)
                                 pingNs += clock.nsecsElapsed() - startedAt.value(process);
                         });
    };

    qint64 lastTick = 0;
    qint64 longestGap = 0;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticks, &QTimer::timeout, &ticks, [&] {
        const qint64 now = clock.nsecsElapsed();
        longestGap = qMax(longestGap, now - lastTick);
        lastTick = now;
    });

    QEventLoop loop;
    qint64 endNs = 0;
    clock.start();
    ticks.start(0);
    probe.ui()->start_Test_Btn->click();
    watch(probe.processList().value(0));
    // Connected after the run's own handler, so the next process exists when this one runs.
    QObject::connect(&window, &MainWindow::pingFinished, &loop, [&] {
        watch(probe.processList().value(probe.nextIndex() - 1));
        if (!probe.testing()) {
            endNs = clock.nsecsElapsed();
            loop.quit();
        }
    });
    loop.exec();
    ticks.stop();
    longestGap = qMax(longestGap, endNs - lastTick);
    return { ms(endNs), ms(pingNs), ms(longestGap) };
}
} // namespace

int main(int argc, char *argv[])
{
    Dtk::Widget::DApplication app(argc, argv);
    const int servers = qMax(1, app.arguments().value(1, QStringLiteral("5")).toInt());
    const int runs = qMax(1, app.arguments().value(2, QStringLiteral("3")).toInt());

    QVector<double> wall, ping, overhead, gap;
    for (int run = 1; run <= runs; ++run) {
        const Figures f = measureRun(servers);
        wall << f.wallMs;
        ping << f.pingMs;
        overhead << f.wallMs - f.pingMs;
        gap << f.longestGapMs;
        std::printf("run %d: %d servers, wall %.1f ms, ping lifetimes %.1f ms, overhead %.2f ms, "
                    "longest event-loop gap %.2f ms\n",
                    run, servers, f.wallMs, f.pingMs, f.wallMs - f.pingMs, f.longestGapMs);
        std::fflush(stdout);
    }
    std::printf("median of %d runs: wall %.1f ms, ping lifetimes %.1f ms, overhead %.2f ms "
                "(%.2f ms per server), longest event-loop gap %.2f ms\n",
                runs, median(wall), median(ping), median(overhead), median(overhead) / servers,
                median(gap));
    return 0;
}
