// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/networkutils.h"

#include "core/changewatcher.h"
#include "network/childguard.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QNetworkInterface>
#include <QProcess>
#include <QTimer>

namespace {
const char clientProgram[] = "nmcli";
} // namespace

int NetworkUtils::stepTimeLimitMs = defaultStepTimeLimitMs;

NetworkUtils::NetworkUtils(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<StepEnd>();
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

// Deliberate: by value, as declared.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
void NetworkUtils::changeDns(QHostAddress dns, QString uuid)
{
    reconfigure(uuid,
                { QStringLiteral("ipv4.dns"), dns.toString(),
                  QStringLiteral("ipv4.ignore-auto-dns"), QStringLiteral("yes") },
                { &NetworkUtils::restartSuccessed, &NetworkUtils::changeFailed });
}

void NetworkUtils::restoreAutoDns(const QString &uuid)
{
    // An empty value clears the profile's own servers; "ipv4.dns" without a value is refused.
    reconfigure(uuid,
                { QStringLiteral("ipv4.dns"), QString(), QStringLiteral("ipv4.ignore-auto-dns"),
                  QStringLiteral("no") },
                { &NetworkUtils::autoDnsRestored, &NetworkUtils::restoreFailed });
}

void NetworkUtils::release(NetworkUtils *utils, const QString &device)
{
    if (!utils)
        return;
    if (!utils->changing) {
        delete utils;
        return;
    }
    utils->released = true;
    utils->releasedDevice = device;
    utils->setParent(QCoreApplication::instance());
}

QList<NetworkUtils *> NetworkUtils::releasedChanging()
{
    QList<NetworkUtils *> changingOnes;
    const QList<NetworkUtils *> released
        = QCoreApplication::instance()->findChildren<NetworkUtils *>(QString(),
                                                                     Qt::FindDirectChildrenOnly);
    for (NetworkUtils *utils : released) {
        if (utils->changing)
            changingOnes << utils;
    }
    return changingOnes;
}

QString NetworkUtils::releasedChange()
{
    const QList<NetworkUtils *> pending = releasedChanging();
    return pending.isEmpty() ? QString() : pending.constFirst()->releasedDevice;
}

void NetworkUtils::finishReleased()
{
    const QList<NetworkUtils *> pending = releasedChanging();
    if (pending.isEmpty())
        return;

    qDebug() << "the window has closed: waiting for the DNS change to end";
    QEventLoop loop;
    int left = pending.size();
    for (NetworkUtils *utils : pending) {
        const auto ended = [](const QString &how) { qDebug() << "the DNS change ended:" << how; };
        const auto failed = [ended](const StepEnd &end) { ended(end.text()); };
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
                               const Outcome &outcome)
{
    changing = true;
    if (ChangeWatcher *watcher = ChangeWatcher::installed())
        watcher->begun(uuid, stepTimeLimitMs);
    ChildGuard *modification = client(QStringLiteral("mod"), outcome);
    // A profile that was not changed is not reactivated.
    onSuccess(modification, outcome, [this, uuid, outcome] { reactivate(uuid, outcome); });
    startStep(modification,
              QStringList { QStringLiteral("con"), QStringLiteral("mod"), uuid } + settings);
}

ChildGuard *NetworkUtils::client(const QString &command, const Outcome &outcome)
{
    auto *process = new QProcess(this);
    auto *step
        = new ChildGuard(process, QLatin1String(clientProgram) + QStringLiteral(" con ") + command);
    connect(process, &QProcess::errorOccurred, process,
            [this, step, outcome](QProcess::ProcessError error) {
                if (error == QProcess::FailedToStart)
                    reportFailure(outcome, step->startFailure());
            });
    return step;
}

void NetworkUtils::reactivate(const QString &uuid, const Outcome &outcome)
{
    ChildGuard *reactivation = client(QStringLiteral("up"), outcome);
    QProcess *process = reactivation->process();
    connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), process,
            [](int exitCode, QProcess::ExitStatus status) {
                if (status == QProcess::NormalExit)
                    qDebug() << exitCode;
            });
    onSuccess(reactivation, outcome,
              [this, outcome] { finish([this, outcome] { emit(this->*outcome.succeeded)(); }); });
    startStep(reactivation, { QStringLiteral("con"), QStringLiteral("up"), uuid });
}

void NetworkUtils::startStep(ChildGuard *step, const QStringList &arguments)
{
    step->start(QLatin1String(clientProgram), arguments, stepTimeLimitMs);
    const qint64 pid = step->process()->processId();
    ChangeWatcher *watcher = ChangeWatcher::installed();
    if (watcher && pid > 0)
        watcher->stepStarted(pid);
}

void NetworkUtils::onSuccess(ChildGuard *step, const Outcome &outcome,
                             const std::function<void()> &next)
{
    QProcess *process = step->process();
    connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), process,
            [this, step, outcome, next](int exitCode, QProcess::ExitStatus status) {
                const StepEnd end = step->end(exitCode, status);
                if (end.succeeded())
                    next();
                else
                    reportFailure(outcome, end);
            });
}

void NetworkUtils::reportFailure(const Outcome &outcome, const StepEnd &end)
{
    finish([this, outcome, end] { emit(this->*outcome.failed)(end); });
}

void NetworkUtils::finish(const std::function<void()> &announce)
{
    // The profile is as the change leaves it; only the report is still to come.
    if (ChangeWatcher *watcher = ChangeWatcher::installed())
        watcher->ended();
    QTimer::singleShot(0, this, [this, announce] {
        announce();
        changing = false;
        if (released)
            deleteLater();
    });
}
