#include "network/networkutils.h"

#include "network/childprocess.h"

#include <QDebug>
#include <QNetworkInterface>
#include <QProcess>
#include <QTimer>

namespace {
const char clientProgram[] = "nmcli";
const char timedOutProperty[] = "veltrandTimedOut";
const char restoringProperty[] = "veltrandRestoring";
} // namespace

int NetworkUtils::stepTimeLimitMs = 120000;

NetworkUtils::NetworkUtils(QObject *parent)
    : QObject(parent)
{
}

NetworkUtils::~NetworkUtils()
{
    const QList<QProcess *> processes
        = findChildren<QProcess *>(QString(), Qt::FindDirectChildrenOnly);
    for (QProcess *process : processes)
        discardProcess(process);
}

QStringList NetworkUtils::getInterfaces()
{
    QStringList result;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        qDebug() << interface.name();
        const QList<QNetworkAddressEntry> entries = interface.addressEntries();
        for (const QNetworkAddressEntry &entry : entries) {
            const QString address = entry.ip().toString();
            // IPv6 entries carry no broadcast address.
            if (address.isEmpty() || entry.ip().isLoopback()
                || entry.broadcast().toString().isEmpty())
                continue;
            qDebug() << address << entry.netmask().toString() << entry.broadcast().toString();
            result << interface.name() + QLatin1Char(':') + address;
        }
    }
    return result;
}

void NetworkUtils::changeDns(QHostAddress dns, QString uuid)
{
    reconfigure({ QStringLiteral("con"), QStringLiteral("mod"), uuid, QStringLiteral("ipv4.dns"),
                  dns.toString(), QStringLiteral("ipv4.ignore-auto-dns"), QStringLiteral("yes") },
                uuid, { &NetworkUtils::restartSuccessed, &NetworkUtils::changeFailed });
}

void NetworkUtils::restoreAutoDns(QString uuid)
{
    // An empty value clears the list of servers; "ipv4.dns" without a value would be refused.
    reconfigure({ QStringLiteral("con"), QStringLiteral("mod"), uuid, QStringLiteral("ipv4.dns"),
                  QString(), QStringLiteral("ipv4.ignore-auto-dns"), QStringLiteral("no") },
                uuid, { &NetworkUtils::autoDnsRestored, &NetworkUtils::restoreFailed });
}

void NetworkUtils::abandonRestore()
{
    const QList<QProcess *> processes
        = findChildren<QProcess *>(QString(), Qt::FindDirectChildrenOnly);
    for (QProcess *process : processes) {
        if (process->property(restoringProperty).toBool())
            discardProcess(process);
    }
}

void NetworkUtils::reconfigure(const QStringList &arguments, const QString &uuid, Outcome outcome)
{
    QProcess *modification = client(arguments, outcome);
    // A profile that was not changed is not reactivated.
    connect(modification, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), modification,
            [this, modification, uuid, outcome](int exitCode, QProcess::ExitStatus status) {
                if (status == QProcess::CrashExit)
                    reportFailure(modification, crashDetail(modification), outcome);
                else if (exitCode != 0)
                    reportFailure(modification, QStringLiteral("exit code %1").arg(exitCode),
                                  outcome);
                else
                    reactivate(uuid, outcome);
            });
    modification->start(QIODevice::ReadWrite);
}

bool NetworkUtils::isChanging() const
{
    const QList<QProcess *> processes
        = findChildren<QProcess *>(QString(), Qt::FindDirectChildrenOnly);
    for (const QProcess *process : processes) {
        if (process->state() != QProcess::NotRunning)
            return true;
    }
    return false;
}

QProcess *NetworkUtils::client(const QStringList &arguments, Outcome outcome)
{
    auto *process = new QProcess(this);
    process->setProgram(QLatin1String(clientProgram));
    process->setArguments(arguments);
    process->setProperty(restoringProperty, outcome.succeeded == &NetworkUtils::autoDnsRestored);
    connect(process, &QProcess::errorOccurred, process,
            [this, process, outcome](QProcess::ProcessError error) {
                if (error == QProcess::FailedToStart)
                    reportFailure(process, process->errorString(), outcome);
            });
    // A step that never ends is a failure like any other: it is killed and reported.
    QTimer::singleShot(stepTimeLimitMs, process, [process] {
        if (process->state() == QProcess::NotRunning)
            return;
        process->setProperty(timedOutProperty, true);
        killProcess(process);
    });
    return process;
}

void NetworkUtils::reactivate(const QString &uuid, Outcome outcome)
{
    QProcess *reactivation = client({ QStringLiteral("con"), QStringLiteral("up"), uuid }, outcome);
    connect(reactivation, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), reactivation,
            [this, reactivation, outcome](int exitCode, QProcess::ExitStatus status) {
                if (status == QProcess::CrashExit) {
                    reportFailure(reactivation, crashDetail(reactivation), outcome);
                    return;
                }
                qDebug() << exitCode;
                if (exitCode != 0) {
                    reportFailure(reactivation, QStringLiteral("exit code %1").arg(exitCode),
                                  outcome);
                    return;
                }
                // Both outcomes are reported from the event loop, not from inside a process's
                // signal: the window answers with a modal box, during which a reset may delete
                // this instance together with its processes.
                QTimer::singleShot(0, this, [this, outcome] { emit(this->*outcome.succeeded)(); });
            });
    reactivation->start(QIODevice::ReadWrite);
}

QString NetworkUtils::crashDetail(const QProcess *process)
{
    if (process->property(timedOutProperty).toBool())
        return QStringLiteral("no answer within %1 s").arg(stepTimeLimitMs / 1000.0);
    return process->errorString();
}

void NetworkUtils::reportFailure(QProcess *process, const QString &detail, Outcome outcome)
{
    // "nmcli con mod: exit code 2: Error: ...", with what the client wrote to standard error.
    QString reason = QStringLiteral("%1 %2: %3")
                         .arg(process->program(),
                              process->arguments().mid(0, 2).join(QLatin1Char(' ')), detail);
    const QString said = QString::fromLocal8Bit(process->readAllStandardError()).trimmed();
    if (!said.isEmpty())
        reason += QStringLiteral(": ") + said;
    QTimer::singleShot(0, this, [this, reason, outcome] { emit(this->*outcome.failed)(reason); });
}
