// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/childprocess.h"

#include <csignal>
#include <unistd.h>

// Gives a child a process group of its own, which killProcess() can then signal as a whole before
// discardProcess() deletes the child.
void ProcessGroupLeader::setupChildProcess()
{
    ::setpgid(0, 0);
}

void killProcess(QProcess *process)
{
    if (process->state() == QProcess::NotRunning)
        return;
    const pid_t pid = static_cast<pid_t>(process->processId());
    // Without this test, a child that leads no group would have no group to match -pid.
    if (pid > 0 && ::getpgid(pid) == pid)
        ::kill(-pid, SIGKILL);
    process->kill();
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
