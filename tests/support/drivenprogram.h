// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef DRIVENPROGRAM_H
#define DRIVENPROGRAM_H

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

// The program itself, started with the user driver (tests/tools/userdriver.cpp) preloaded: it
// runs a test, applies the best server, answers Yes, and closes the window once `closeWhen`
// exists. What the driver does goes into `events` as "driver ..." lines. The program's own
// main() then carries on to its end, which is the point. tests/tools/loopbackdns.cpp is
// preloaded as well: the apply's DNS query is answered on loopback, and nothing the program
// sends leaves loopback.
struct DrivenProgram
{
    QString program;
    QString driver;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();

    bool finished = false; // within the time given
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    int exitCode = -1;
    QString output; // standard output and error together

    void run(const QString &events, const QString &closeWhen, int timeoutMs);
};

#endif // DRIVENPROGRAM_H
