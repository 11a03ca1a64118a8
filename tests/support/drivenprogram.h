// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef DRIVENPROGRAM_H
#define DRIVENPROGRAM_H

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The program itself, started with the user driver (tests/tools/userdriver.cpp) preloaded: it
// runs a test, applies the best server, answers Yes, and closes the window once `closeWhen`
// exists (never, when it is empty). What the driver does goes into `events` as "driver ..."
// lines. The program's own main() then carries on to its end, which is the point. Without a
// driver it is the program alone, as a user starts it. tests/tools/loopbackdns.cpp is preloaded
// in either case: the apply's DNS query is answered on loopback, and nothing the program sends
// leaves loopback.
struct DrivenProgram
{
    QString program;
    QStringList arguments;
    QString driver;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();

    bool finished = false; // within the time given, the program's keeper included
    QProcess::ExitStatus exitStatus = QProcess::CrashExit; // of the program's own process
    int exitCode = -1; // for a CrashExit: the signal
    QString output; // standard output and error together, the keeper's included

    void run(const QString &events, const QString &closeWhen, int timeoutMs);

    // The same in parts, for a test that acts while the program runs.
    void start(const QString &events, const QString &closeWhen);
    qint64 pid() const { return process.processId(); }
    // The keeper that the program forks first (app/changekeeper), found as it starts; 0 if none
    // came within 5 s.
    qint64 keeperPid();
    // Waits until the program and its keeper have ended, killing what still runs after
    // `timeoutMs`.
    void wait(int timeoutMs);
    // What both have written so far.
    QString outputSoFar() const;

private:
    QProcess process;
    QTemporaryDir scratch;
    qint64 keeper = 0;
};

#endif // DRIVENPROGRAM_H
