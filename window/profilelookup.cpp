#include "window/mainwindow.h"

#include "network/childprocess.h"
#include "window/connectionuuid.h"

#include <QDebug>
#include <QProcess>
#include <QTimer>

namespace {
const char lookupProgram[] = "/bin/bash";
// The interface name reaches the shell as its positional parameter $1 and grep as a fixed
// string, so no name can change what runs.
const char lookupCommand[] = "nmcli con show | grep -F -- \"$1\"";
const char timedOutProperty[] = "veltrandTimedOut";
} // namespace

int MainWindow::lookupTimeLimitMs = 30000;

void MainWindow::lookUpProfile(const QString &device, const ProfileHandler &done)
{
    // With no name every line would match and an unrelated profile would be picked.
    if (device.isEmpty()) {
        done(QString(), StepFailure());
        return;
    }

    // A group of its own, so that a reset, the window's end or the time limit ends the whole
    // pipeline and not just the shell.
    auto *process = new ProcessGroupLeader(this);
    lastConnection = connect(process, &QProcess::errorOccurred, process,
                             [](QProcess::ProcessError error) { qDebug() << "ERROR" << error; });
    connectionList << lastConnection;
    lastConnection
        = connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), process,
                  [this, process, device, done](int exitCode, QProcess::ExitStatus status) {
                      StepFailure end;
                      end.command = QStringLiteral("nmcli con show");
                      end.exitCode = exitCode;
                      if (status == QProcess::CrashExit)
                          end.kind = process->property(timedOutProperty).toBool()
                              ? StepFailure::Kind::TimedOut
                              : StepFailure::Kind::Crashed;
                      end.errorString = process->errorString();
                      end.standardError
                          = QString::fromLocal8Bit(process->readAllStandardError()).trimmed();
                      end.timeLimitMs = lookupTimeLimitMs;
                      const QString uuid
                          = ConnectionUuid::fromListing(process->readAllStandardOutput(), device);
                      // Handled once the process's signal has returned: the handler may open a box,
                      // and a reset during it deletes this process.
                      QMetaObject::invokeMethod(
                          this, [done, uuid, end] { done(uuid, end); }, Qt::QueuedConnection);
                  });
    connectionList << lastConnection;
    process->start(
        QLatin1String(lookupProgram),
        { QStringLiteral("-c"), QLatin1String(lookupCommand), QStringLiteral("bash"), device },
        QIODevice::ReadWrite);
    processList << process;
    // A listing that never ends would keep every later apply refused as "under way"; once it is
    // killed, the handler finds no UUID in what arrived and hears why.
    QTimer::singleShot(lookupTimeLimitMs, process, [process] {
        if (process->state() == QProcess::NotRunning)
            return;
        process->setProperty(timedOutProperty, true);
        killProcess(process);
    });
}

bool MainWindow::lookingUpProfile() const
{
    const QProcess *last = processList.isEmpty() ? nullptr : processList.constLast();
    return last && last->program() == QLatin1String(lookupProgram)
        && last->state() != QProcess::NotRunning;
}
