// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/mainwindow.h"

#include "core/clientlocale.h"
#include "core/deviceconnection.h"
#include "network/childguard.h"

#include <QDebug>
#include <QProcess>

namespace {
const char lookupProgram[] = "/bin/bash";
// The interface name reaches the shell as its positional parameter $1, so no name can change
// what runs. NetworkManager names the profile the device itself runs: a VPN over the device, or
// another profile whose name holds the device's, is never taken for it. The active connections
// tell whether a VPN runs over it; the shell ends with the exit code of the first nmcli that
// failed.
const char lookupCommand[] = "nmcli -t -f GENERAL.STATE,GENERAL.CON-UUID device show \"$1\" "
                             "&& nmcli -t -f TYPE,DEVICE connection show --active";
} // namespace

int MainWindow::lookupTimeLimitMs = defaultLookupTimeLimitMs;

void MainWindow::lookUpProfile(const QString &device, const ProfileHandler &done)
{
    // With no name nmcli would show every device.
    if (device.isEmpty()) {
        done(DeviceConnection(), StepEnd());
        return;
    }

    // A group of its own, so that a reset, the window's end or the time limit ends the whole
    // lookup and not just the shell.
    auto *process = new ProcessGroupLeader(this);
    process->setProcessEnvironment(clientEnvironment());
    auto *step = new ChildGuard(process, QStringLiteral("nmcli device show"));
    profileLookup = process;
    // A lookup that a reset has let go of is no longer in processList: it goes once handled.
    const auto handled = [this, process] {
        if (!processList.contains(process))
            process->deleteLater();
    };
    lastConnection = connect(process, &QProcess::errorOccurred, process,
                             [this, step, done, handled](QProcess::ProcessError error) {
                                 qDebug() << "ERROR" << error;
                                 // No finished() follows a failed start: the change ends here,
                                 // and says why.
                                 if (error != QProcess::FailedToStart)
                                     return;
                                 const StepEnd end = step->startFailure();
                                 QMetaObject::invokeMethod(
                                     this, [done, end] { done(DeviceConnection(), end); },
                                     Qt::QueuedConnection);
                                 handled();
                             });
    connectionList << lastConnection;
    lastConnection = connect(
        process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), process,
        [this, process, step, device, done, handled](int exitCode, QProcess::ExitStatus status) {
            const StepEnd end = step->end(exitCode, status);
            const DeviceConnection connection
                = DeviceConnection::fromLookup(process->readAllStandardOutput(), device);
            // Handled once the process's signal has returned: the handler may open a box,
            // and a reset during it deletes this process, which has ended by then.
            QMetaObject::invokeMethod(
                this, [done, connection, end] { done(connection, end); }, Qt::QueuedConnection);
            handled();
        });
    connectionList << lastConnection;
    // Listed before it starts: a start that fails at once is handled inside start().
    processList << process;
    // A lookup that never ends would keep every later apply refused as "under way"; once it is
    // killed, the handler finds no UUID in what arrived and hears why.
    step->start(
        QLatin1String(lookupProgram),
        { QStringLiteral("-c"), QLatin1String(lookupCommand), QStringLiteral("bash"), device },
        lookupTimeLimitMs);
}
