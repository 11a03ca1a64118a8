// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CHILDSTEP_H
#define CHILDSTEP_H

#include "network/stepfailure.h"

#include <QProcess>
#include <QString>
#include <QStringList>

// One step of an apply or an undo that a child program runs: the profile listing, "nmcli con
// mod", "nmcli con up". It runs as the leader of a process group of its own, so that its time
// limit, a reset or the window's end stops it as a whole: killing only a shell would leave the
// commands of its pipeline running as orphans.
class ChildStep : public QProcess
{
public:
    // Which change the step serves, and so which outcome reports its end.
    enum class Purpose { Apply, Undo };

    // `name` is how a failure names the step: "nmcli con up".
    ChildStep(const QString &name, Purpose purpose, QObject *parent);

    // Starts `program`; one still running after `timeLimitMs` is killed, with its group, and
    // ends as a crash that timedOut() tells apart.
    void start(const QString &program, const QStringList &arguments, int timeLimitMs);

    Purpose purpose() const { return serves; }
    bool timedOut() const { return killedForTime; }

    // How the step ended, for its finished(): ExitCode with the code (0: it succeeded), or
    // TimedOut or Crashed. Takes what it wrote on standard error.
    StepFailure end(int exitCode, QProcess::ExitStatus status);
    // How it ended when it could not be started at all.
    StepFailure startFailure();

protected:
    void setupChildProcess() override;

private:
    StepFailure failure(StepFailure::Kind kind, int exitCode);

    QString name;
    Purpose serves;
    int limitMs = 0;
    bool killedForTime = false;
};

// Ends and deletes a child process, a step or a ping, so that none of its handlers runs again:
// QProcess's own destructor would emit finished() while killing it, into handlers that no longer
// apply. A step's whole group goes with it.
void discardProcess(QProcess *process);

#endif // CHILDSTEP_H
