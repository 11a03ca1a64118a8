// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/childguard.h"

#include <QTimer>

#include <csignal>
#include <unistd.h>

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

ChildStep::ChildStep(QProcess *process, const QString &name, Purpose purpose)
    : QObject(process)
    , runner(process)
    , name(name)
    , serves(purpose)
{
}

void ChildStep::start(const QString &program, const QStringList &arguments, int timeLimitMs)
{
    limitMs = timeLimitMs;
    // A step that never ends is a failure like any other: it is killed and reported.
    QTimer::singleShot(timeLimitMs, this, [this] {
        if (runner->state() == QProcess::NotRunning)
            return;
        killedForTime = true;
        killProcess(runner);
    });
    runner->start(program, arguments, QIODevice::ReadWrite);
}

StepFailure ChildStep::end(int exitCode, QProcess::ExitStatus status)
{
    if (status == QProcess::CrashExit)
        return failure(killedForTime ? StepFailure::Kind::TimedOut : StepFailure::Kind::Crashed,
                       exitCode);
    return failure(StepFailure::Kind::ExitCode, exitCode);
}

StepFailure ChildStep::startFailure()
{
    return failure(StepFailure::Kind::FailedToStart, 0);
}

StepFailure ChildStep::failure(StepFailure::Kind kind, int exitCode)
{
    StepFailure failure;
    failure.command = name;
    failure.kind = kind;
    failure.exitCode = exitCode;
    failure.errorString = runner->errorString();
    failure.standardError = QString::fromLocal8Bit(runner->readAllStandardError()).trimmed();
    failure.timeLimitMs = limitMs;
    return failure;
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
