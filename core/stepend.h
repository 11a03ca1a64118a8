// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef STEPEND_H
#define STEPEND_H

#include <QMetaType>
#include <QString>

// How one step that a child program runs ended, in the terms the program and QProcess give:
// well (exit code 0) or not.
struct StepEnd
{
    // BusCall: a call to NetworkManager over D-Bus that failed, errorString says why.
    enum class Kind { FailedToStart, Crashed, TimedOut, ExitCode, BusCall };

    QString command; // the program and its first words, "nmcli con mod"
    Kind kind = Kind::ExitCode;
    int exitCode = 0;
    QString errorString; // QProcess's own words, for a start failure or a crash; D-Bus's
    QString standardError; // what the program wrote there, trimmed
    int timeLimitMs = 0;

    bool succeeded() const { return kind == Kind::ExitCode && exitCode == 0; }
    // The facts in one line, "nmcli con mod: exit code 1: Error: ...", for an administrator.
    QString text() const;
};

Q_DECLARE_METATYPE(StepEnd)

#endif // STEPEND_H
