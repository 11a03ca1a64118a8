// SPDX-License-Identifier: GPL-3.0-or-later
// Not a test: measures a test run of the window built as main() builds it (without the
// single-instance lock), over 127.0.0.1 .. 127.0.0.N with the real ping, one run after the other in
// the same window. Prints, as key=value lines:
//   start-up peak_kb=K                      VmHWM once the window is shown and settled
//   run=R servers=N wall_ms= ping_ms= overhead_ms= gap_ms= pings_gap_ms= finish_ms= peak_kb=
// per run: the wall time from the press of the start button to the end of the run, the sum of the
// ping processes' own lifetimes (started to finished), their difference, the longest time the
// event loop went without turning (in the whole run, and before its last step), the run's last
// step (from the last ping's end through the best row and the notification call), and VmHWM after
// the run; then a "median runs=R ..." line.
// scripts/benchmark.sh and scripts/bench-ping.sh run it on a virtual X server and a private bus.
#include "app/startup.h"
#include "controls.h"
#include "mainwindowprobe.h"
#include "testmain.h"
#include "testruns.h"

#include <QElapsedTimer>
#include <QFile>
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
    double pingsGapMs = 0;
    double finishMs = 0;
    long peakKb = 0;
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

long peakKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// The ping the window started last.
QProcess *lastPing(const MainWindow &window)
{
    const QList<QProcess *> processes
        = window.findChildren<QProcess *>(QString(), Qt::FindDirectChildrenOnly);
    return processes.isEmpty() ? nullptr : processes.constLast();
}

Figures measureRun(MainWindow &window)
{
    const MainWindowProbe probe(window);
    QElapsedTimer clock;
    qint64 pingNs = 0;
    qint64 lastPingEndNs = 0;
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
                             if (state != QProcess::NotRunning || startedAt.value(process) < 0)
                                 return;
                             lastPingEndNs = clock.nsecsElapsed();
                             pingNs += lastPingEndNs - startedAt.value(process);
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
    Controls(window).start->click();
    watch(lastPing(window));
    // Connected after the run's own handler, so the next process exists when this one runs.
    const QMetaObject::Connection next
        = QObject::connect(&window, &MainWindow::pingFinished, &loop, [&] {
              watch(lastPing(window));
              if (!probe.testing()) {
                  endNs = clock.nsecsElapsed();
                  // It would still fire in this pass of the loop.
                  ticks.stop();
                  loop.quit();
              }
          });
    loop.exec();
    QObject::disconnect(next);
    Figures figures;
    figures.wallMs = ms(endNs);
    figures.pingMs = ms(pingNs);
    // The run's last step does not return to the event loop before the run ends.
    figures.pingsGapMs = ms(longestGap);
    figures.longestGapMs = ms(qMax(longestGap, endNs - lastTick));
    figures.finishMs = ms(endNs - lastPingEndNs);
    figures.peakKb = peakKilobytes();
    return figures;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    Application app(argc, argv);
    const int servers = qMax(1, app.arguments().value(1, QStringLiteral("5")).toInt());
    const int runs = qMax(1, app.arguments().value(2, QStringLiteral("3")).toInt());

    Startup::describeApplication(app);
    MainWindow window;
    Startup::presentWindow(window);
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    QTest::qWait(500);
    std::printf("start-up peak_kb=%ld\n", peakKilobytes());
    std::fflush(stdout);

    Controls(window).next->click();
    MainWindowProbe(window).setDnsList(loopbackServers(servers));
    // The test page is drawn before the first run, as it is for a user who presses start on it.
    QTest::qWait(500);

    QVector<double> wall, ping, overhead, gap, pingsGap, finish, peak;
    for (int run = 1; run <= runs; ++run) {
        const Figures f = measureRun(window);
        wall << f.wallMs;
        ping << f.pingMs;
        overhead << f.wallMs - f.pingMs;
        gap << f.longestGapMs;
        pingsGap << f.pingsGapMs;
        finish << f.finishMs;
        peak << f.peakKb;
        std::printf("run=%d servers=%d wall_ms=%.1f ping_ms=%.1f overhead_ms=%.2f gap_ms=%.2f "
                    "pings_gap_ms=%.2f finish_ms=%.2f peak_kb=%ld\n",
                    run, servers, f.wallMs, f.pingMs, f.wallMs - f.pingMs, f.longestGapMs,
                    f.pingsGapMs, f.finishMs, f.peakKb);
        std::fflush(stdout);
    }
    std::printf("median runs=%d servers=%d wall_ms=%.1f ping_ms=%.1f overhead_ms=%.2f gap_ms=%.2f "
                "pings_gap_ms=%.2f finish_ms=%.2f peak_kb=%.0f\n",
                runs, servers, median(wall), median(ping), median(overhead), median(gap),
                median(pingsGap), median(finish), median(peak));
    return 0;
}
