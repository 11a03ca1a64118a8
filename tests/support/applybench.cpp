// SPDX-License-Identifier: GPL-3.0-or-later
#include "applybench.h"

#include "controls.h"
#include "core/profiledns.h"
#include "mainwindowprobe.h"

#include <QAction>
#include <QPushButton>
#include <QTest>

namespace Profiles {
const char wiredUuid[] = "0b2f3c1e-1111-4a2b-9c3d-5e6f7a8b9c0d";
const char vethUuid[] = "7d8e9f00-2222-4b3c-8d4e-6f7a8b9c0d1e";

QByteArray listing()
{
    // The UUIDs are typed out again here and in uuidOf, so a changed profile has to be edited in
    // each place. The row with "--" is the profile that is on no device.
    return "NAME     UUID                                  TYPE      DEVICE   \n"
           "veth     7d8e9f00-2222-4b3c-8d4e-6f7a8b9c0d1e  ethernet  veth0    \n"
           "vlan     a1b2c3d4-3333-4c5d-9e6f-7a8b9c0d1e2f  vlan      eth0.100 \n"
           "wired    0b2f3c1e-1111-4a2b-9c3d-5e6f7a8b9c0d  ethernet  eth0     \n"
           "spare    c0ffee00-4444-4d5e-8f70-8b9c0d1e2f30  ethernet  --       \n";
}

// A fixed table kept in step with listing() by hand, not a parse of it: "eth0.100" gives the vlan
// row's UUID, while "wlan0" falls through to a null string.
QString uuidOf(const QString &device)
{
    if (device == QLatin1String("eth0"))
        return QLatin1String(wiredUuid);
    if (device == QLatin1String("veth0"))
        return QLatin1String(vethUuid);
    if (device == QLatin1String("eth0.100"))
        return QStringLiteral("a1b2c3d4-3333-4c5d-9e6f-7a8b9c0d1e2f");
    return {};
}

QStringList deviceCall(const QString &device)
{
    return { "-t", "-f", "GENERAL.STATE,GENERAL.CON-UUID", "device", "show", device };
}

QStringList activeCall()
{
    return { "-t", "-f", "TYPE,DEVICE", "connection", "show", "--active" };
}

QStringList readCall(const QString &uuid)
{
    return { "-t", "-f", ProfileDns::terseFields(), "con", "show", uuid };
}

QStringList modification(const QString &server, const QString &uuid)
{
    return { "con", "mod", uuid, "ipv4.dns", server, "ipv4.ignore-auto-dns", "yes" };
}

QStringList reactivation(const QString &uuid)
{
    return { "con", "up", uuid };
}

QStringList restoration(const QString &uuid)
{
    return { "con", "mod", uuid, "ipv4.dns", "", "ipv4.ignore-auto-dns", "no" };
}
} // namespace Profiles

const char ApplyBench::bestServer[] = "114.114.114.114";
const char ApplyBench::answered[] = "10.123/11.456/12.789/0.987";

QStringList ApplyBench::tools()
{
    return { "grep", "dirname", "cat", "sleep", "rm", "touch" };
}

namespace {
// Steps of a change and the number of their nmcli call.
const struct
{
    // The numbers count the nmcli calls of one apply, on the same scale as installSlowNmcli, so 4
    // and 5 follow the calls that look up and read the profile.
    const char *name;
    int call;
} steps[] = { { "lookup", 1 }, { "modification", 4 }, { "reactivation", 5 } };
} // namespace

void ApplyBench::addSteps()
{
    QTest::addColumn<int>("slowCall");
    for (const auto &step : steps)
        QTest::addRow("during the %s", step.name) << step.call;
}

void ApplyBench::addActionsDuringSteps(const QStringList &actions)
{
    // The columns are declared in the order in which each row streams its values, action before
    // call. Two actions give six rows.
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("slowCall");
    for (const QString &action : actions) {
        for (const auto &step : steps)
            QTest::addRow("%s during the %s", qPrintable(action), step.name) << action << step.call;
    }
}

ApplyBench::ApplyBench()
{
    // PATH is narrowed before the window exists, so nothing the window starts, even while it is
    // constructed, is looked up on the machine's full PATH.
    fakes.limitPathTo(tools());
    window = std::make_unique<MainWindow>();
    probe = std::make_unique<MainWindowProbe>(*window);
    setInterface(QStringLiteral("eth0:192.0.2.5"));
    probe->setFinishedRun(QLatin1String(bestServer), QLatin1String(answered));
}

// Defaulted here because the header only forward-declares the window and the probe, and unique_ptr
// needs complete types to delete them. Members go in reverse order, so the fakes outlive the
// window.
ApplyBench::~ApplyBench() = default;

void ApplyBench::installNmcli(const QString &modCode, const QString &upCode,
                              const QString &showCode, const QByteArray &listing,
                              const QString &readCode)
{
    fakes.installNmcli(
        listing,
        { { "show", showCode }, { "read", readCode }, { "mod", modCode }, { "up", upCode } });
}

void ApplyBench::installSlowNmcli(int slowCall)
{
    // With slowCall 4 only the modification gets the sleep; the other steps get an empty string
    // and end at once.
    const auto slow = [slowCall](int call) {
        return slowCall == call ? QStringLiteral("sleep 0.5") : QString();
    };
    installNmcli(slow(4), slow(5), slow(1), Profiles::listing(), slow(3));
}

bool ApplyBench::startSlowApply(int slowCall)
{
    installSlowNmcli(slowCall);
    // The answer is set before the click, since the confirmation may open while click() is still
    // running.
    answerer.answerWith(QMessageBox::Yes);
    apply();
    // This compares the total of recorded calls with slowCall, so it shows that the slow step has
    // begun only if none were recorded earlier.
    return waitForCalls(slowCall);
}

void ApplyBench::setInterface(const QString &entry)
{
    Controls(*window).setInterfaces(entry.isNull() ? QStringList() : QStringList { entry });
}

void ApplyBench::apply()
{
    Controls(*window).apply->click();
}

void ApplyBench::undo()
{
    QAction *entry = Controls(*window).undo;
    // On failure QVERIFY returns from this function only; the calling test runs on, already marked
    // as failed.
    QVERIFY(entry);
    entry->trigger();
}

QList<QStringList> ApplyBench::nmcliCalls() const
{
    return fakes.calls(QStringLiteral("nmcli"));
}

bool ApplyBench::waitForCalls(int count) const
{
    // qWaitFor keeps the event loop turning, so the window can go on starting its processes. More
    // calls than `count` also pass; after 10 seconds the result is false.
    return QTest::qWaitFor([&] { return nmcliCalls().size() >= count; }, 10000);
}

QString ApplyBench::box(int index) const
{
    return answerer.describe(index);
}

QStringList ApplyBench::boxes() const
{
    return answerer.described();
}

void ApplyBench::closeWindow()
{
    // The probe was built on the window, so it goes first. Afterwards apply(), undo() and
    // setInterface() would dereference a null pointer, but the recorded calls and boxes can still
    // be read.
    probe.reset();
    window.reset();
}
