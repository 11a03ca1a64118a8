// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/childguard.h"

#include <csignal>
#include <unistd.h>
#include <utility>

namespace {
// Kills a running child process, with the whole group it leads, if it leads one.
void killProcess(QProcess *process)
{
    if (process->state() == QProcess::NotRunning)
        return;
    const pid_t pid = static_cast<pid_t>(process->processId());
    if (pid > 0 && ::getpgid(pid) == pid)
        ::kill(-pid, SIGKILL);
    process->kill();
}
} // namespace

ChildGuard::ChildGuard(QProcess *process, const QString &name)
    : QObject(process)
    , runner(process)
    , name(name)
{
    // A process that has ended needs no limit: a long run would otherwise keep a timer for every
    // ping until its time is up.
    limit.setSingleShot(true);
    connect(runner, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), &limit,
            &QTimer::stop);
    connect(&limit, &QTimer::timeout, this, [this] {
        if (runner->state() == QProcess::NotRunning)
            return;
        killedForTime = true;
        killProcess(runner);
    });
}

void ChildGuard::keepOutputTail(int bytes)
{
    keptBytes = bytes;
    runner->setStandardErrorFile(QProcess::nullDevice());
    connect(runner, &QProcess::readyReadStandardOutput, this, &ChildGuard::readOutput);
}

void ChildGuard::start(const QString &program, const QStringList &arguments, int timeLimitMs)
{
    limitMs = timeLimitMs;
    // A program that never ends is a failure like any other: it is killed, and its end says so.
    limit.start(timeLimitMs);
    runner->start(program, arguments, QIODevice::ReadWrite);
}

QByteArray ChildGuard::takeOutput()
{
    readOutput();
    QByteArray output = std::exchange(tail, {});
    if (killedForTime)
        return {};
    if (cut) {
        // The first line was cut, and a cut number would read as another one.
        const int lineStart = output.indexOf('\n') + 1;
        output = lineStart > 0 ? output.mid(lineStart) : QByteArray();
    }
    return output;
}

void ChildGuard::readOutput()
{
    tail += runner->readAllStandardOutput();
    if (tail.size() > keptBytes) {
        tail.remove(0, tail.size() - keptBytes);
        cut = true;
    }
}

StepEnd ChildGuard::end(int exitCode, QProcess::ExitStatus status)
{
    if (status == QProcess::CrashExit)
        return ended(killedForTime ? StepEnd::Kind::TimedOut : StepEnd::Kind::Crashed, exitCode);
    return ended(StepEnd::Kind::ExitCode, exitCode);
}

StepEnd ChildGuard::startFailure()
{
    return ended(StepEnd::Kind::FailedToStart, 0);
}

StepEnd ChildGuard::ended(StepEnd::Kind kind, int exitCode)
{
    StepEnd end;
    end.command = name;
    end.kind = kind;
    end.exitCode = exitCode;
    end.errorString = runner->errorString();
    end.standardError = QString::fromLocal8Bit(runner->readAllStandardError()).trimmed();
    end.timeLimitMs = limitMs;
    return end;
}

void ProcessGroupLeader::setupChildProcess()
{
    ::setpgid(0, 0);
}

void discardProcess(QProcess *process)
{
    if (!process)
        return;
    QObject::disconnect(process, nullptr, nullptr, nullptr);
    if (process->state() != QProcess::NotRunning) {
        killProcess(process);
        process->waitForFinished(1000);
    }
    delete process;
}
