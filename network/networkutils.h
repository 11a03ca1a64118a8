// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef NETWORKUTILS_H
#define NETWORKUTILS_H

#include "core/dnsineffect.h"
#include "core/dnsplan.h"
#include "core/stepend.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class ChildGuard;
class NetworkManagerBus;

// The program's operations on the system's network configuration.
class NetworkUtils : public QObject
{
    Q_OBJECT

public:
    explicit NetworkUtils(QObject *parent = nullptr);
    // Ends any reconfiguration still running without a word: no reactivation starts afterwards.
    // The program never deletes an instance that is changing a profile (see release).
    ~NetworkUtils() override;

    // "name:address" for every IPv4 address with a broadcast address, loopback excluded.
    QStringList getInterfaces();

    // The apply: writes `write` into the profile `uuid` (what it keeps first, then its settings),
    // reactivates the profile and reads what NetworkManager then puts into effect. Returns at
    // once; the outcome is restartSuccessed or changeFailed.
    void changeDns(const QString &uuid, const ProfileWrite &write);
    // The undo, in the same steps; the outcome is autoDnsRestored or restoreFailed.
    void restoreDns(const QString &uuid, const ProfileWrite &write);
    // After a success: NetworkManager's DNS configuration once the profile was reactivated;
    // empty when it could not be read.
    const std::optional<QList<DnsInEffect::Entry>> &dnsInEffect() const { return inEffect; }
    // Deletes `utils`, or, while it is changing the profile of the interface `device`, lets the
    // change run to its end first: the application object holds it meanwhile, and it goes once
    // its outcome has been reported.
    static void release(NetworkUtils *utils, const QString &device);
    // The interface whose profile a released instance is still changing; empty when none.
    static QString releasedChange();
    // Runs the event loop until every released instance has ended its change (each step ends
    // within its time limit), writing a debug line on how each ended; MainWindow::finishChanges
    // calls it once the window has gone.
    static void finishReleased();

signals:
    // Deliberate: "Successed" as the signal has always been spelt; the window connects it by name.
    void restartSuccessed();
    // The profile was not changed, or not reactivated; `failure` says which step and how.
    void changeFailed(StepEnd failure);
    void autoDnsRestored();
    void restoreFailed(StepEnd failure);

private:
    // How long one client step may take: "nmcli con up" itself waits up to 90 s for an
    // activation. Tests shorten it.
    static int stepTimeLimitMs;
    static constexpr int defaultStepTimeLimitMs = 120000;
    friend class MainWindowProbe;

    // The two signals that tell how one kind of change ended: restartSuccessed or changeFailed
    // for an apply, autoDnsRestored or restoreFailed for an undo.
    struct Outcome
    {
        void (NetworkUtils::*succeeded)();
        void (NetworkUtils::*failed)(StepEnd);
    };
    // Keeps, runs "nmcli con mod UUID SETTINGS...", forgets, runs "nmcli con up UUID" and reads
    // the DNS in effect, each step once the one before has succeeded; the outcome's signals tell
    // how it ended. The watcher hears of the change from its first nmcli step on (modify), of
    // each nmcli step (startStep) and of its end (finish).
    void reconfigure(const QString &uuid, const ProfileWrite &write, const Outcome &outcome);
    void modify(const QString &uuid, const ProfileWrite &write, const Outcome &outcome);
    void forget(const QString &uuid, const Outcome &outcome);
    // A step "nmcli con COMMAND ...", not started yet; a start failure is reported.
    ChildGuard *client(const QString &command, const Outcome &outcome);
    // The released instances whose change has not ended yet.
    static QList<NetworkUtils *> releasedChanging();
    // Starts `step` as "nmcli ARGUMENTS..." with the step time limit, and tells the watcher.
    static void startStep(ChildGuard *step, const QStringList &arguments);
    void reactivate(const QString &uuid, const Outcome &outcome);
    // Calls `next` for an end with exit code 0, reports anything else.
    void onSuccess(ChildGuard *step, const Outcome &outcome, const std::function<void()> &next);
    void reportFailure(const Outcome &outcome, const StepEnd &end);
    // Reports the outcome through `announce` from the event loop, not from inside a process's
    // signal: the window answers with a modal box, during which a reset may release this
    // instance. The change ends once the announcement has returned.
    void finish(const std::function<void()> &announce);

    // From the start of a reconfiguration until its outcome has been reported and the handlers
    // of that report have returned.
    bool changing = false;
    bool released = false; // by its window: it deletes itself once the change has ended
    QString releasedDevice; // the interface of the change it was released during
    NetworkManagerBus *bus;
    std::optional<QList<DnsInEffect::Entry>> inEffect;
};

#endif // NETWORKUTILS_H
