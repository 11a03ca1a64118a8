// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef STEPFAILURE_H
#define STEPFAILURE_H

#include <QMetaType>
#include <QString>

// How one step run by a child program went wrong, in the terms the program and QProcess give.
struct StepFailure
{
    enum class Kind { FailedToStart, Crashed, TimedOut, ExitCode };

    QString command; // the program and its first words, "nmcli con mod"
    Kind kind = Kind::ExitCode;
    int exitCode = 0;
    QString errorString; // QProcess's own words, for a start failure or a crash
    QString standardError; // what the program wrote there, trimmed
    int timeLimitMs = 0;
};

Q_DECLARE_METATYPE(StepFailure)

#endif // STEPFAILURE_H
