// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/mainwindow.h"

#include "core/clientlocale.h"
#include "core/connectionuuid.h"
#include "network/childguard.h"

#include <QDebug>
#include <QProcess>

namespace {
const char lookupProgram[] = "/bin/bash";
// The interface name reaches the shell as its positional parameter $1 and grep as a fixed
// string, so no name can change what runs. The shell ends with nmcli's own exit code: grep's
// says only whether a line matched, which the output tells anyway.
const char lookupCommand[] = "nmcli con show | grep -F -- \"$1\"; exit \"${PIPESTATUS[0]}\"";
} // namespace

int MainWindow::lookupTimeLimitMs = defaultLookupTimeLimitMs;

void MainWindow::lookUpProfile(const QString &device, const ProfileHandler &done)
{
    // With no name every line would match and an unrelated profile would be picked.
    if (device.isEmpty()) {
        done(QString(), StepEnd());
        return;
    }

    // A group of its own, so that a reset, the window's end or the time limit ends the whole
    // pipeline and not just the shell.
    auto *process = new ProcessGroupLeader(this);
    process->setProcessEnvironment(clientEnvironment());
    auto *step = new ChildGuard(process, QStringLiteral("nmcli con show"));
    profileLookup = process;
    // A lookup that a reset has let go of is no longer in processList: it goes once handled.
    const auto handled = [this, process] {
        if (!processList.contains(process))
            process->deleteLater();
    };
    lastConnection = connect(process, &QProcess::errorOccurred, process,
                             [this, handled](QProcess::ProcessError error) {
                                 qDebug() << "ERROR" << error;
                                 if (error != QProcess::FailedToStart)
                                     return;
                                 changeUnderWay = false;
                                 handled();
                             });
    connectionList << lastConnection;
    lastConnection = connect(
        process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), process,
        [this, process, step, device, done, handled](int exitCode, QProcess::ExitStatus status) {
            const StepEnd end = step->end(exitCode, status);
            const QString uuid
                = ConnectionUuid::fromListing(process->readAllStandardOutput(), device);
            // Handled once the process's signal has returned: the handler may open a box,
            // and a reset during it deletes this process, which has ended by then.
            QMetaObject::invokeMethod(
                this, [done, uuid, end] { done(uuid, end); }, Qt::QueuedConnection);
            handled();
        });
    connectionList << lastConnection;
    // Listed before it starts: a start that fails at once is handled inside start().
    processList << process;
    // A listing that never ends would keep every later apply refused as "under way"; once it is
    // killed, the handler finds no UUID in what arrived and hears why.
    step->start(
        QLatin1String(lookupProgram),
        { QStringLiteral("-c"), QLatin1String(lookupCommand), QStringLiteral("bash"), device },
        lookupTimeLimitMs);
}
