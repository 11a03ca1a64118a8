// SPDX-License-Identifier: GPL-3.0-or-later
// The keeper, which finishes a change of a profile that the program ended in the middle of: it
// waits for the step that ran, within the step's time limit, and then reactivates the profile.
#include "drivenprogram.h"
#include "fakeprograms.h"
#include "processes.h"

#include <QDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <unistd.h>

extern "C" {
#include <sys/pidfd.h>
}

class TestChangeKeeper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void finishesWhatTheProgramLeft_data();
    void finishesWhatTheProgramLeft();
};

void TestChangeKeeper::initTestCase()
{
    const int self = ::pidfd_open(::getpid(), 0);
    if (self < 0 && errno == ENOSYS)
        QSKIP("needs pidfd_open (Linux 5.3)");
    ::close(self);
}

void TestChangeKeeper::finishesWhatTheProgramLeft_data()
{
    QTest::addColumn<QString>("step"); // what the step does
    QTest::addColumn<int>("limitMs");
    QTest::addColumn<bool>("ended"); // the change had ended before the program did
    QTest::addColumn<QString>("nmcli"); // what "nmcli con up" does
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("said"); // a debug line of the keeper's

    const QString reactivated = "the DNS change ended: \"the profile is reactivated\"";
    const QStringList waited { "step start", "step end", "nmcli start", "nmcli end" };
    QTest::newRow("the step ends within its limit")
        << "sleep 0.5" << 20000 << false << "exit 0" << waited << reactivated;
    // Killed, it runs no trap: no "step end".
    QTest::newRow("the step outlives its limit")
        << "sleep 60" << 500 << false << "exit 0"
        << QStringList { "step start", "nmcli start", "nmcli end" }
        << "the step still running after its time limit is killed";
    QTest::newRow("the reactivation fails")
        << "sleep 0.1" << 20000 << false << "echo \"Error: unknown connection '$3'.\" >&2; exit 10"
        << waited
        << "the DNS change ended: \"nmcli con up: exit code 10: Error: unknown connection "
           "'keeper-test'.\"";
    QTest::newRow("the change had ended") << "sleep 0.1" << 20000 << true << "exit 0"
                                          << QStringList { "step start", "step end" } << QString();
}

void TestChangeKeeper::finishesWhatTheProgramLeft()
{
    QFETCH(QString, step);
    QFETCH(int, limitMs);
    QFETCH(bool, ended);
    QFETCH(QString, nmcli);
    QFETCH(QStringList, events);
    QFETCH(QString, said);

    FakePrograms fakes;
    fakes.install("step", "echo $$ >> \"$here/pids\"; " + step);
    fakes.install("nmcli", nmcli);
    DrivenProgram abandoned; // no driver: there is no window
    abandoned.program = VELTRAND_ABANDONED_CHANGE;
    abandoned.arguments = QStringList { QString::number(limitMs) };
    if (ended)
        abandoned.arguments << "ended";
    abandoned.start(QString(), QString());
    QVERIFY(abandoned.keeperPid() != 0);
    QVERIFY(QTest::qWaitFor([&] { return abandoned.outputSoFar().contains("told the keeper"); },
                            10000));
    QCOMPARE(::kill(pid_t(abandoned.pid()), SIGKILL), 0);
    abandoned.wait(30000);
    QVERIFY2(abandoned.finished, qPrintable(abandoned.output));

    // A step of a change that had ended is the keeper's no more: it ends by itself.
    const qint64 stepPid = Processes::recorded(fakes.directory()).value(0);
    QTRY_VERIFY(!Processes::running(stepPid));
    // The reactivation comes after the step, or after its kill, and only for an unfinished change.
    QCOMPARE(fakes.events(), events);
    QCOMPARE(fakes.calls("nmcli").size(), ended ? 0 : 1);
    if (!ended)
        QCOMPARE(fakes.calls("nmcli").constFirst(), QStringList({ "con", "up", "keeper-test" }));
    QVERIFY2(said.isEmpty() ? !abandoned.output.contains("the DNS change ended")
                            : abandoned.output.contains(said),
             qPrintable(abandoned.output));
}

QTEST_GUILESS_MAIN(TestChangeKeeper)
#include "tst_changekeeper.moc"
