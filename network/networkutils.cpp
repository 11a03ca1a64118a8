// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/networkutils.h"

#include "core/changewatcher.h"
#include "core/clientlocale.h"
#include "network/childguard.h"
#include "network/networkmanagerbus.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QNetworkInterface>
#include <QProcess>
#include <QTimer>

namespace {
// Changes a profile's DNS settings in a chain of asynchronous steps, and lists the machine's
// interface addresses. changeDns() and restoreDns() run the same chain and differ only in the pair
// of signals they pass along as Outcome. From reconfigure() control goes to modify(), then through
// forget() when the kept value is to be blanked, and on to reactivate(). Success and failure both
// end in finish(), which emits the outcome and then clears `changing`. That flag decides whether
// release() deletes an instance or lets it run on under the application object.
const char clientProgram[] = "nmcli";
} // namespace

int NetworkUtils::stepTimeLimitMs = defaultStepTimeLimitMs;

NetworkUtils::NetworkUtils(QObject *parent)
    : QObject(parent)
    , bus(new NetworkManagerBus(this))
{
    // Lets StepEnd, the argument of the failure signals, travel through queued connections too.
    qRegisterMetaType<StepEnd>();
}

NetworkUtils::~NetworkUtils()
{
    // client() makes each process a direct child. They are discarded here, while this is still a
    // whole NetworkUtils: their handlers capture `this`, and ~QObject would delete the processes
    // only after the members are gone.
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
            // One entry per address: an interface with two suitable addresses appears twice under
            // the same name.
            result << interface.name() + QLatin1Char(':') + address;
        }
    }
    return result;
}

void NetworkUtils::changeDns(const QString &uuid, const ProfileWrite &write)
{
    reconfigure(uuid, write, { &NetworkUtils::restartSuccessed, &NetworkUtils::changeFailed });
}

void NetworkUtils::restoreDns(const QString &uuid, const ProfileWrite &write)
{
    reconfigure(uuid, write, { &NetworkUtils::autoDnsRestored, &NetworkUtils::restoreFailed });
}

void NetworkUtils::release(NetworkUtils *utils, const QString &device)
{
    if (!utils)
        return;
    if (!utils->changing) {
        delete utils;
        return;
    }
    // `released` makes finish() delete the instance after its report. The new parent keeps the end
    // of the old one from cutting the change short, and is where releasedChanging() looks for it.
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
        // An instance that has reported its outcome stays a child of the application until its
        // deferred deletion runs; the flag leaves it out.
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
    // Without this return the loop below would never end, as nothing would be left to count down.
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
            ended(QStringLiteral("the profile has its DNS back and is reactivated"));
        });
        connect(utils, &NetworkUtils::changeFailed, &loop, failed);
        connect(utils, &NetworkUtils::restoreFailed, &loop, failed);
        // Waits for the deletion rather than the outcome signal, which comes before the change has
        // fully ended. With two instances `left` goes 2, 1, 0, and the second deletion quits the
        // loop. The loop is also the context of these connections, so none outlives the locals
        // they refer to.
        connect(utils, &QObject::destroyed, &loop, [&loop, &left] {
            if (--left == 0)
                loop.quit();
        });
    }
    loop.exec();
}

void NetworkUtils::reconfigure(const QString &uuid, const ProfileWrite &write,
                               const Outcome &outcome)
{
    // Set before the first asynchronous step, so that a release() from here on lets the change
    // run. The earlier result is cleared as well; a change that fails must not leave it standing
    // as its own.
    changing = true;
    inEffect.reset();
    // Null, not merely empty, is what says there is nothing to keep.
    if (write.keep.isNull()) {
        modify(uuid, write, outcome);
        return;
    }
    // Nothing is written unless the settings as they were are safe in the profile.
    bus->writeUserData(uuid, NetworkManagerBus::keptDnsKey(), write.keep,
                       [this, uuid, write, outcome](const NetworkManagerBus::Answer &answer) {
                           if (answer.ok()) {
                               modify(uuid, write, outcome);
                               return;
                           }
                           // No process ran in this step, so its StepEnd is filled in by hand; the
                           // failure signals then carry the same type for bus and nmcli failures.
                           StepEnd failure;
                           failure.command = QStringLiteral("NetworkManager Update2");
                           failure.kind = StepEnd::Kind::BusCall;
                           failure.errorString = answer.error;
                           reportFailure(outcome, failure);
                       });
}

void NetworkUtils::modify(const QString &uuid, const ProfileWrite &write, const Outcome &outcome)
{
    // The keeper hears of the change from here, where its nmcli steps begin: the keep before
    // only adds user data, which needs no reactivation if the program ends during it.
    if (ChangeWatcher *watcher = ChangeWatcher::installed())
        watcher->begun(uuid, stepTimeLimitMs);
    // Shared by both ways on from here: at once when there is nothing to modify, or after "con
    // mod" has succeeded. Everything is captured by value, since this function has returned long
    // before the process ends.
    const auto next = [this, uuid, write, outcome] {
        if (write.forget)
            forget(uuid, outcome);
        else
            reactivate(uuid, outcome);
    };
    // Settings already as they should be: "nmcli con mod" refuses to be called without any.
    if (write.settings.isEmpty()) {
        next();
        return;
    }
    ChildGuard *modification = client(QStringLiteral("mod"), outcome);
    // A profile that was not changed is not reactivated.
    onSuccess(modification, outcome, next);
    // Comes after the handlers are connected, because a process that cannot start may say so
    // during the start itself. Two entries in `settings` make five arguments: con, mod, the uuid
    // and those two.
    startStep(modification,
              QStringList { QStringLiteral("con"), QStringLiteral("mod"), uuid } + write.settings);
}

void NetworkUtils::forget(const QString &uuid, const Outcome &outcome)
{
    // The settings are back: a kept value left behind holds what the profile holds now, which a
    // later undo would put back once more.
    bus->writeUserData(uuid, NetworkManagerBus::keptDnsKey(), ProfileDns::nothingKept(),
                       [this, uuid, outcome](const NetworkManagerBus::Answer &answer) {
                           // A failure is only logged: the DNS settings are already written by
                           // now, and they still need the reactivation to take effect.
                           if (!answer.ok())
                               qDebug() << "the kept DNS settings stay:" << answer.error;
                           reactivate(uuid, outcome);
                       });
}

ChildGuard *NetworkUtils::client(const QString &command, const Outcome &outcome)
{
    auto *process = new QProcess(this);
    process->setProcessEnvironment(clientEnvironment());
    auto *step
        = new ChildGuard(process, QLatin1String(clientProgram) + QStringLiteral(" con ") + command);
    // QProcess emits no finished() after FailedToStart, so that case is reported here. Other
    // errors, such as a crash, are left to the finished() handler in onSuccess(); reporting them
    // here too would announce one change twice.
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
                // The exit code means something only after a normal exit. This handler just logs
                // it; onSuccess() judges the step.
                if (status == QProcess::NormalExit)
                    qDebug() << exitCode;
            });
    // The change ends once what is in effect has been read: a program gone before then leaves
    // its keeper one reactivation more, which changes nothing.
    onSuccess(reactivation, outcome, [this, outcome] {
        bus->readDnsConfiguration([this, outcome](const NetworkManagerBus::Answer &answer,
                                                  const QList<DnsInEffect::Entry> &entries) {
            // A failed read does not fail the change, as the profile is already reactivated.
            // `inEffect` then stays empty, as reconfigure() left it, and the success signal is
            // still emitted.
            if (answer.ok())
                inEffect = entries;
            else
                qDebug() << "the DNS in effect cannot be read:" << answer.error;
            finish([this, outcome] { emit(this->*outcome.succeeded)(); });
        });
    });
    startStep(reactivation, { QStringLiteral("con"), QStringLiteral("up"), uuid });
}

void NetworkUtils::startStep(ChildGuard *step, const QStringList &arguments)
{
    step->start(QLatin1String(clientProgram), arguments, stepTimeLimitMs);
    // If the start failed, reportFailure() may already have run inside start(). The step can still
    // be asked here because finish() puts the report and any deletion off to the event loop. The
    // pid is 0 then, so the watcher hears of no step.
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
                // Either `next` or the failure report runs, never both, which keeps the chain to a
                // single outcome.
                if (end.succeeded())
                    next();
                else
                    reportFailure(outcome, end);
            });
}

void NetworkUtils::reportFailure(const Outcome &outcome, const StepEnd &end)
{
    // Outcome and end are copied into the announcement, because the caller's own objects may be
    // gone when the timer fires.
    finish([this, outcome, end] { emit(this->*outcome.failed)(end); });
}

void NetworkUtils::finish(const std::function<void()> &announce)
{
    // The profile is as the change leaves it; only the report is still to come.
    if (ChangeWatcher *watcher = ChangeWatcher::installed())
        watcher->ended();
    // With `this` as context, nothing is announced if the instance is destroyed first.
    QTimer::singleShot(0, this, [this, announce] {
        // The order matters: `changing` is still true while handlers run, so a release() from one
        // of them only marks the instance instead of deleting it in the middle of its own signal.
        // The mark is then seen below.
        announce();
        changing = false;
        if (released)
            deleteLater();
    });
}
