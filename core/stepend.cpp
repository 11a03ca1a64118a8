// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/stepend.h"

// Joins the command, the fact that fits `kind` and any standard error; dividing by 1000.0 keeps
// fractions of a second, so a limit of 1500 ms reads "1.5 s".
QString StepEnd::text() const
{
    QString text = command + QStringLiteral(": ");
    switch (kind) {
    case Kind::ExitCode:
        text += QStringLiteral("exit code %1").arg(exitCode);
        break;
    case Kind::TimedOut:
        text += QStringLiteral("no answer within %1 s").arg(QString::number(timeLimitMs / 1000.0));
        break;
    case Kind::FailedToStart:
    case Kind::Crashed:
    case Kind::BusCall:
        text += errorString;
        break;
    }
    if (!standardError.isEmpty())
        text += QStringLiteral(": ") + standardError;
    return text;
}
