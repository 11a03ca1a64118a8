// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/networkutils.h"

#include "network/childguard.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QNetworkInterface>
#include <QProcess>
#include <QTimer>

namespace {
const char clientProgram[] = "nmcli";

// "nmcli con mod exited with 1: Error: ...", for a debug line.
QString howItFailed(const StepFailure &failure)
{
    QString how = failure.command;
    switch (failure.kind) {
    case StepFailure::Kind::ExitCode:
        how += QStringLiteral(" exited with %1").arg(failure.exitCode);
        break;
    case StepFailure::Kind::TimedOut:
        how += QStringLiteral(" did not end within %1 s").arg(failure.timeLimitMs / 1000.0);
        break;
    case StepFailure::Kind::FailedToStart:
    case StepFailure::Kind::Crashed:
        how += QStringLiteral(": ") + failure.errorString;
        break;
    }
    if (!failure.standardError.isEmpty())
        how += QStringLiteral(": ") + failure.standardError;
    return how;
}
} // namespace

int NetworkUtils::stepTimeLimitMs = defaultStepTimeLimitMs;

NetworkUtils::NetworkUtils(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<StepFailure>();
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
    reconfigure(uuid,
                { QStringLiteral("ipv4.dns"), dns.toString(),
                  QStringLiteral("ipv4.ignore-auto-dns"), QStringLiteral("yes") },
                ChildStep::Purpose::Apply);
}

void NetworkUtils::restoreAutoDns(QString uuid)
{
    // An empty value clears the profile's own servers; "ipv4.dns" without a value is refused.
    reconfigure(uuid,
                { QStringLiteral("ipv4.dns"), QString(), QStringLiteral("ipv4.ignore-auto-dns"),
                  QStringLiteral("no") },
                ChildStep::Purpose::Undo);
}

void NetworkUtils::release(NetworkUtils *utils)
{
    if (!utils)
        return;
    if (!utils->changing) {
        delete utils;
        return;
    }
    utils->released = true;
    utils->setParent(QCoreApplication::instance());
}

void NetworkUtils::finishReleased()
{
    QList<NetworkUtils *> pending;
    const QList<NetworkUtils *> released
        = QCoreApplication::instance()->findChildren<NetworkUtils *>(QString(),
                                                                     Qt::FindDirectChildrenOnly);
    for (NetworkUtils *utils : released) {
        if (utils->changing)
            pending << utils;
    }
    if (pending.isEmpty())
        return;

    qDebug() << "the window has closed: waiting for the DNS change to end";
    QEventLoop loop;
    int left = pending.size();
    for (NetworkUtils *utils : qAsConst(pending)) {
        const auto ended = [](const QString &how) { qDebug() << "the DNS change ended:" << how; };
        const auto failed = [ended](const StepFailure &failure) { ended(howItFailed(failure)); };
        connect(utils, &NetworkUtils::restartSuccessed, &loop,
                [ended] { ended(QStringLiteral("the profile is changed and reactivated")); });
        connect(utils, &NetworkUtils::autoDnsRestored, &loop, [ended] {
            ended(QStringLiteral("the profile has automatic DNS again and is reactivated"));
        });
        connect(utils, &NetworkUtils::changeFailed, &loop, failed);
        connect(utils, &NetworkUtils::restoreFailed, &loop, failed);
        connect(utils, &QObject::destroyed, &loop, [&loop, &left] {
            if (--left == 0)
                loop.quit();
        });
    }
    loop.exec();
}

void NetworkUtils::reconfigure(const QString &uuid, const QStringList &settings,
                               ChildStep::Purpose purpose)
{
    changing = true;
    ChildStep *modification = client(QStringLiteral("mod"), purpose);
    // A profile that was not changed is not reactivated.
    onSuccess(modification, [this, uuid, purpose] { reactivate(uuid, purpose); });
    modification->start(QLatin1String(clientProgram),
                        QStringList { QStringLiteral("con"), QStringLiteral("mod"), uuid }
                            + settings,
                        stepTimeLimitMs);
}

ChildStep *NetworkUtils::client(const QString &command, ChildStep::Purpose purpose)
{
    auto *process = new QProcess(this);
    auto *step = new ChildStep(
        process, QLatin1String(clientProgram) + QStringLiteral(" con ") + command, purpose);
    connect(process, &QProcess::errorOccurred, process, [this, step](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            reportFailure(step->purpose(), step->startFailure());
    });
    return step;
}

void NetworkUtils::reactivate(const QString &uuid, ChildStep::Purpose purpose)
{
    ChildStep *reactivation = client(QStringLiteral("up"), purpose);
    QProcess *process = reactivation->process();
    connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), process,
            [](int exitCode, QProcess::ExitStatus status) {
                if (status == QProcess::NormalExit)
                    qDebug() << exitCode;
            });
    onSuccess(reactivation, [this, purpose] {
        finish([this, purpose] {
            if (purpose == ChildStep::Purpose::Undo)
                emit autoDnsRestored();
            else
                emit restartSuccessed();
        });
    });
    reactivation->start(QLatin1String(clientProgram),
                        { QStringLiteral("con"), QStringLiteral("up"), uuid }, stepTimeLimitMs);
}

void NetworkUtils::onSuccess(ChildStep *step, std::function<void()> next)
{
    QProcess *process = step->process();
    connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), process,
            [this, step, next](int exitCode, QProcess::ExitStatus status) {
                if (status == QProcess::NormalExit && exitCode == 0)
                    next();
                else
                    reportFailure(step->purpose(), step->end(exitCode, status));
            });
}

void NetworkUtils::reportFailure(ChildStep::Purpose purpose, const StepFailure &failure)
{
    finish([this, failure, purpose] {
        if (purpose == ChildStep::Purpose::Undo)
            emit restoreFailed(failure);
        else
            emit changeFailed(failure);
    });
}

void NetworkUtils::finish(const std::function<void()> &announce)
{
    QTimer::singleShot(0, this, [this, announce] {
        announce();
        changing = false;
        if (released)
            deleteLater();
    });
}
