// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef APPLYBENCH_H
#define APPLYBENCH_H

#include "fakeprograms.h"
#include "messageboxanswerer.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class MainWindow;
class MainWindowProbe;

// The profiles that the fake nmcli of the apply and undo tests lists, and its calls.
namespace Profiles {
// eth0's profile, and veth0's.
extern const char wiredUuid[];
extern const char vethUuid[];
// What `nmcli con show` lists on a machine with veth0 and eth0.100 besides eth0, and a profile
// on no device; wlan0 and veth9 have none.
QByteArray listing();
// The UUID of the profile that listing() lists for `device`; empty where there is none.
QString uuidOf(const QString &device);

// The profile lookup's two calls: what `device` runs, then the active connections.
QStringList deviceCall(const QString &device = QStringLiteral("eth0"));
QStringList activeCall();
// "nmcli -t -f ... con show UUID": what the profile holds now.
QStringList readCall(const QString &uuid = QLatin1String(wiredUuid));
QStringList modification(const QString &server, const QString &uuid = QLatin1String(wiredUuid));
QStringList reactivation(const QString &uuid = QLatin1String(wiredUuid));
QStringList restoration(const QString &uuid = QLatin1String(wiredUuid));
} // namespace Profiles

// A window whose interface chooser holds eth0 only and which has the result of a finished run,
// with fake programs first on a PATH of their own, so that the machine's nmcli can never be
// reached, and an answerer for its boxes: the apply and the undo as a user meets them.
class ApplyBench
{
public:
    // Only ever written into a fake profile; nothing is sent to it.
    static const char bestServer[];
    static const char answered[]; // its summary

    // The machine's programs on the bench's PATH: what the profile lookup's shell, the fakes'
    // own commands and the ones an injected name would run need.
    static QStringList tools();

    // The column "slowCall" (1, 4 or 5, as for installSlowNmcli), with the rows "during the
    // lookup", "during the modification" and "during the reactivation".
    static void addSteps();
    // The columns "action" and "slowCall", with a row "ACTION during the lookup", "... the
    // modification" and "... the reactivation" for each of `actions`.
    static void addActionsDuringSteps(const QStringList &actions);

    ApplyBench();
    ~ApplyBench();

    // A fake nmcli whose profiles are `listing`. Each step runs its shell code first (none:
    // the step ends with 0), which may end it its own way.
    void installNmcli(const QString &modCode = {}, const QString &upCode = {},
                      const QString &showCode = {}, const QByteArray &listing = Profiles::listing(),
                      const QString &readCode = {});
    // A fake nmcli whose call number `slowCall` (1 the lookup's device call, 2 its active
    // connections, 3 reading the profile, 4 modification, 5 reactivation) takes half a second,
    // long enough to act while it runs.
    void installSlowNmcli(int slowCall);
    // Applies with that nmcli, confirmed, and returns once its slow call has begun.
    bool startSlowApply(int slowCall);

    // The interface chooser holds `entry` only; a null one: nothing.
    void setInterface(const QString &entry);
    void apply();
    void undo();
    QList<QStringList> nmcliCalls() const;
    bool waitForCalls(int count) const;
    // Box `index` as MessageBoxAnswerer::describe gives it, and every box so far.
    QString box(int index) const;
    QStringList boxes() const;
    // The window goes, as when the user closes it.
    void closeWindow();

    FakePrograms fakes;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<MainWindowProbe> probe;
    MessageBoxAnswerer answerer;
};

#endif // APPLYBENCH_H
