// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CHILDSTEP_H
#define CHILDSTEP_H

#include "core/stepend.h"

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// One step of an apply or an undo that a child program runs: the profile listing, "nmcli con
// mod", "nmcli con up". It lives as a child of the step's process, made before the process
// starts, as PingProcessGuard does of a ping: it starts the process with a time limit, after which
// the process is killed with the process group it leads, if it leads one; it knows whether the
// limit ended it and which change it serves, and tells how the process ended as a StepFailure.
class ChildStep : public QObject
{
    Q_OBJECT

public:
    // Which change the step serves, and so which outcome reports its end.
    enum class Purpose { Apply, Undo };

    // `name` is how a failure names the step: "nmcli con up".
    ChildStep(QProcess *process, const QString &name, Purpose purpose);

    // Starts the process; one still running after `timeLimitMs` is killed, and its end counts as
    // timed out.
    void start(const QString &program, const QStringList &arguments, int timeLimitMs);

    QProcess *process() const { return runner; }
    Purpose purpose() const { return serves; }

    // How the step ended, for the process's finished(): ExitCode with the code (0: it
    // succeeded), or TimedOut or Crashed. Takes what the program wrote on standard error.
    StepFailure end(int exitCode, QProcess::ExitStatus status);
    // How it ended when its program could not be started at all.
    StepFailure startFailure();

private:
    StepFailure failure(StepFailure::Kind kind, int exitCode);

    QProcess *runner;
    QString name;
    Purpose serves;
    int limitMs = 0;
    bool killedForTime = false;
};

// A process started as the leader of a process group of its own, so that a shell pipeline can be
// ended as a whole: killing only the shell would leave its commands running as orphans. Qt starts
// a QProcess of a class of its own in another way, and its program leaves the process table
// before Qt has handled its end: only a step that needs the group is made so.
class ProcessGroupLeader : public QProcess
{
public:
    using QProcess::QProcess;

protected:
    void setupChildProcess() override;
};

// Ends and deletes a child process, a step's or a ping, so that none of its handlers runs again:
// QProcess's own destructor would emit finished() while killing it, into handlers that no longer
// apply. The group a process leads goes with it.
void discardProcess(QProcess *process);

#endif // CHILDSTEP_H
