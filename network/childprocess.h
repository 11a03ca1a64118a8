// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CHILDPROCESS_H
#define CHILDPROCESS_H

#include <QProcess>

// A process started as the leader of a process group of its own, so that a shell pipeline can be
// ended as a whole: killing only the shell would leave its commands running as orphans.
class ProcessGroupLeader : public QProcess
{
public:
    using QProcess::QProcess;

protected:
    void setupChildProcess() override;
};

// Kills a running child process, with the whole group it leads, if it leads one.
void killProcess(QProcess *process);

// Ends and deletes a child process so that none of its handlers runs again: QProcess's own
// destructor would emit finished() while killing it, into handlers that no longer apply.
void discardProcess(QProcess *process);

#endif // CHILDPROCESS_H
