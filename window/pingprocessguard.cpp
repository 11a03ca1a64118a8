// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/pingprocessguard.h"

#include <QProcess>
#include <QTimer>

#include <utility>

PingProcessGuard::PingProcessGuard(QProcess *process, int timeLimitMs)
    : QObject(process)
    , process(process)
{
    process->setStandardErrorFile(QProcess::nullDevice());
    connect(process, &QProcess::readyReadStandardOutput, this, &PingProcessGuard::readOutput);
    // Counts from the guard's creation, not from the process's start. With the guard as context,
    // the timer does nothing once the guard is gone.
    QTimer::singleShot(timeLimitMs, this, &PingProcessGuard::endForTime);
}

QByteArray PingProcessGuard::takeOutput()
{
    readOutput();
    QByteArray output = std::exchange(tail, {});
    if (timedOut)
        return {};
    if (cut) {
        // The first line was cut, and a cut number would read as another one.
        const int lineStart = output.indexOf('\n') + 1;
        // Without a line break in the kept bytes there is no whole line, so nothing is returned.
        output = lineStart > 0 ? output.mid(lineStart) : QByteArray();
    }
    return output;
}

void PingProcessGuard::readOutput()
{
    tail += process->readAllStandardOutput();
    if (tail.size() > keptBytes) {
        // Drops the oldest bytes, so memory stays bounded however much the process writes.
        tail.remove(0, tail.size() - keptBytes);
        cut = true;
    }
}

void PingProcessGuard::endForTime()
{
    if (process->state() == QProcess::NotRunning)
        return;
    // Set before the kill, so that takeOutput already sees it when finished() arrives.
    timedOut = true;
    process->kill(); // its finished() moves the run on
}
