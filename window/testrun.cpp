// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/mainwindow.h"

#include "core/bestserver.h"
#include "core/failuremessage.h"
#include "core/spokentext.h"
#include "list/multilistview.h"
#include "network/childguard.h"
#include "network/dnscheck.h"
#include "network/networkutils.h"
#include "window/mainwindowform.h"
#include "window/okbox.h"
#include "window/spokennotice.h"

#include <QDebug>
#include <QProcess>
#include <QProgressBar>

#include <memory>
#include <utility>

namespace {
// Of a ping's output only the end is kept, where the statistics line stands.
constexpr int keptPingOutputBytes = 64 * 1024;
} // namespace

int MainWindow::pingTimeLimitMs = defaultPingTimeLimitMs;

void MainWindow::resetTest()
{
    avgDelays.clear();
    pingResults.clear();
    pingReadings.clear();

    // A reset never cuts an apply or an undo short: a change under way goes on without this
    // instance's window state, and its outcome is still shown.
    NetworkUtils::release(networkUtils, changeDevice);
    networkUtils = new NetworkUtils(nullptr);

    // Take each process out of the list before it goes, so that nothing it triggers on its way
    // out can see or change the list being walked. A profile lookup still running belongs to an
    // apply or an undo: it is left to end, and goes once its end has been handled.
    const QVector<QProcess *> processes = std::exchange(processList, {});
    for (QProcess *process : processes) {
        const bool lookupUnderWay
            = process && process == profileLookup && process->state() != QProcess::NotRunning;
        if (!lookupUnderWay)
            discardProcess(process);
    }
    // A run cut short here never reaches finishTest: its pingFinished handler must not drive the
    // next run as a second chain.
    disconnect(this, &MainWindow::pingFinished, this, nullptr);

    ++testGeneration;
    // An apply that is still asking its server has nothing left to write: it ends, saying so.
    if (serverCheck)
        serverCheck->cancel();
    nextIndex = 1;
    dnsApplied = false;
    bestDns.clear();
    bestIndex = 0;
    testing = false;
}

void MainWindow::startTest()
{
    if (testing)
        return;
    // A test would measure through a connection that is being reactivated, and its reset would
    // replace the result an apply was confirmed for: it waits for the change to end.
    if (refusedWhileUnderWay())
        return;
    if (dnsList.isEmpty()) {
        OkBox::warning(this, tr("错误"), tr("服务器列表为空，请先更新DNS列表。"));
        return;
    }

    resetTest();
    refreshList();
    testing = true;
    colorBestItem(false, Qt::black);

    const QStringList command { QStringLiteral("ping"),     QStringLiteral("-W"),
                                QStringLiteral("1"),        QStringLiteral("-c"),
                                QString::number(pingCount), QStringLiteral("--") };
    testProgressBar->setValue(1);

    lastConnection = connect(
        this, &MainWindow::pingFinished, this, [this, command] { runNextPing(command); },
        Qt::DirectConnection);
    connectionList << lastConnection;
    runConnections = { lastConnection };

    runPing(command, 0);
}

void MainWindow::runPing(QStringList command, int index)
{
    auto *process = new QProcess(this);
    processList.insert(index, process);
    // A ping that hangs or floods its output must not stop the run or fill memory; one ended for
    // its time counts as one that got no reply.
    auto *guard = new ChildGuard(process, QStringLiteral("ping"));
    guard->keepOutputTail(keptPingOutputBytes);

    const QString program = command.takeFirst();
    command << dnsList.at(index);

    // A ping ends once: its handler goes as soon as it has run, and the run keeps only the handler
    // of the ping under way. Left to the run's end, 10 000 of them took 10 ms there, every fork
    // since having made the memory they are in costly to write to.
    const auto handler = std::make_shared<QMetaObject::Connection>();
    *handler = connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), process,
                       [this, index, handler] {
                           QObject::disconnect(*handler);
                           processFinished(index);
                       });
    lastConnection = *handler;
    connectionList << lastConnection;
    runConnections = { runConnections.value(0), lastConnection };

    // Without this a ping that cannot be started would leave the run waiting for ever.
    connect(process, &QProcess::errorOccurred, process,
            [this, process](QProcess::ProcessError error) {
                if (error != QProcess::FailedToStart)
                    return;
                const QString reason = FailureMessage::forPingStart(process->errorString()).text();
                abortTest();
                QMetaObject::invokeMethod(
                    this, [this, reason] { OkBox::warning(this, tr("错误"), reason); },
                    Qt::QueuedConnection);
            });

    guard->start(program, command, pingTimeLimitMs);
    qDebug() << program << command;
}

void MainWindow::processFinished(int index)
{
    parsePingOutput(index);
    showReading(index, pingReadings.at(index));
    emit pingFinished();
}

void MainWindow::runNextPing(QStringList command)
{
    const int started = nextIndex;
    nextIndex = started + 1;
    if (started + 1 > dnsCount) {
        finishTest();
        return;
    }
    testProgressBar->setValue(started * pingCount);
    runPing(std::move(command), started);
}

void MainWindow::finishTest()
{
    testProgressBar->setValue(dnsCount * pingCount);
    // The last result, the best row's colour and the scroll to it show in a single repaint,
    // still at once: the notification call below holds the thread.
    listView->setUpdatesEnabled(false);
    showReading(dnsCount - 1, pingReadings.at(dnsCount - 1));

    avgDelays.clear();
    for (const PingReading &reading : qAsConst(pingReadings))
        avgDelays << reading.averageMs;
    bestIndex = BestServer::index(pingReadings);
    bestDns = dnsList.at(bestIndex);

    // When none answered, bestDns still names the first server, which the apply refuses; no row
    // is shown as the best.
    if (pingReadings.at(bestIndex).answered()) {
        markBestItem();
        listView->scrollToRow(bestIndex);
    }
    listView->setUpdatesEnabled(true);
    listView->repaint();
    SpokenNotice::say(this, SpokenText::runEnd(bestDns, pingReadings.value(bestIndex)));
    // Deliberate: the notification speaks English, as it always has, where the window speaks
    // Chinese.
    sendNotification(tr("Complete"), tr("The test has completed"));
    disconnectRun();
    testing = false;
}

void MainWindow::abortTest()
{
    disconnectRun();
    testProgressBar->setValue(0);
    testing = false;
}

void MainWindow::disconnectRun()
{
    // Only the run's own: a list download still pending is not the run's to end, and no apply
    // or undo can be under way during a run.
    for (const QMetaObject::Connection &connection : qAsConst(runConnections))
        QObject::disconnect(connection);
    runConnections.clear();
    // Deliberate: lastConnection is left holding the last connection recorded.
    if (!connectionList.isEmpty())
        lastConnection = connectionList.constLast();
}

void MainWindow::parsePingOutput(int index)
{
    auto *guard
        = processList.at(index)->findChild<ChildGuard *>(QString(), Qt::FindDirectChildrenOnly);
    const PingReading reading = PingReading::fromOutput(guard->takeOutput());
    // Its work is done once the output is read; a run over a long list would keep a guard for
    // every server.
    delete guard;
    pingReadings.insert(index, reading);
    pingResults.insert(index, reading.summary);
}
