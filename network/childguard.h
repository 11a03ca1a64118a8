// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CHILDGUARD_H
#define CHILDGUARD_H

#include "core/stepend.h"

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

// Bounds what one child program may cost, as a child of its process made before the process
// starts: a ping, the profile listing, "nmcli con mod", "nmcli con up". It starts the process
// with a time limit, after which the process is killed with the process group it leads, if it
// leads one; it knows whether the limit ended it, and tells how the process ended as a StepEnd.
// As an option it keeps only the end of the standard output, where ping's statistics stand, and
// sends the standard error nowhere, so that a program that floods them cannot fill memory.
class ChildGuard : public QObject
{
    Q_OBJECT

public:
    // `name` is how a step's end names the program: "nmcli con up".
    ChildGuard(QProcess *process, const QString &name);

    // Keeps only the last `bytes` of standard output, for takeOutput(), and discards standard
    // error, which nothing reads then. Called before start().
    void keepOutputTail(int bytes);
    // Starts the process; one still running after `timeLimitMs` is killed, and its end counts as
    // timed out.
    void start(const QString &program, const QStringList &arguments, int timeLimitMs);

    QProcess *process() const { return runner; }

    // With keepOutputTail(): the whole lines at the end of the output, once; nothing for a
    // process that its time limit ended.
    QByteArray takeOutput();
    // How the step ended, for the process's finished(): ExitCode with the code, or TimedOut or
    // Crashed. Takes what the program wrote on standard error.
    StepEnd end(int exitCode, QProcess::ExitStatus status);
    // How it ended when its program could not be started at all.
    StepEnd startFailure();

private:
    void readOutput();
    StepEnd ended(StepEnd::Kind kind, int exitCode);

    QProcess *runner;
    QString name;
    int limitMs = 0;
    QTimer limit;
    bool killedForTime = false;
    int keptBytes = 0; // 0: the output is left to the process
    QByteArray tail;
    bool cut = false;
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

#endif // CHILDGUARD_H
