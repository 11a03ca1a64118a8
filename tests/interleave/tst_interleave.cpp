// SPDX-License-Identifier: GPL-3.0-or-later
// Random interleavings of what a user does (pages, start, list update, apply and undo with their
// confirmations, the interface chooser) with how the world answers (ping, nmcli and the list
// server at random speeds and outcomes), checked against what a user relies on after every step.
// A failing sequence is shrunk and printed with its seed; the shrunk ones that found a fault stay
// here as regressions.
//   VELTRAND_INTERLEAVE_SECONDS  how long randomSequences runs (default 45, 25 under sanitizers)
//   VELTRAND_INTERLEAVE_SEED     the first sequence's seed (default: today's date, yyyymmdd)
//   VELTRAND_INTERLEAVE_STEPS    instead, the one sequence to run, its steps separated by ';'
//   VELTRAND_INTERLEAVE_TRACE    print every step, process start and box as it happens
#include "flowrunner.h"
#include "flowsteps.h"
#include "listserver.h"
#include "notificationservice.h"
#include "testmain.h"

#include <QDate>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>

class TestInterleave : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void stepsFromSeed();
    void shrinking();
    void regressions_data();
    void regressions();
    void randomSequences();

private:
    std::unique_ptr<NotificationService> service;
};

namespace {
#if defined(__SANITIZE_ADDRESS__)
const int defaultSeconds = 25;
#else
const int defaultSeconds = 45;
#endif
const int shrinkSeconds = 120;

QString numbered(const QStringList &steps)
{
    QString text;
    for (int i = 0; i < steps.size(); ++i)
        text += QStringLiteral("  %1. %2\n").arg(i + 1, 2).arg(steps.at(i));
    return text;
}

void say(const QString &text)
{
    std::printf("%s\n", qPrintable(text));
    std::fflush(stdout);
}
} // namespace

void TestInterleave::initTestCase()
{
    ListServer::serveThisProcess();
    QApplication::setQuitOnLastWindowClosed(false);
    service = std::make_unique<NotificationService>();
    QVERIFY(service->isRegistered());
    FlowRunner::shortenTimeLimits();
}

void TestInterleave::stepsFromSeed()
{
    QCOMPARE(FlowSteps::random(7), FlowSteps::random(7));
    QVERIFY(FlowSteps::random(7) != FlowSteps::random(8));
    // Every kind of step turns up within a few sequences.
    QStringList verbs;
    for (quint64 seed = 1; seed <= 40; ++seed)
        for (const QString &step : FlowSteps::random(seed))
            verbs << step.section(QLatin1Char(' '), 0, 0);
    for (const char *verb :
         { "next", "back", "start", "iface", "wait", "list", "apply", "undo", "ping", "nmcli" })
        QVERIFY2(verbs.contains(QLatin1String(verb)), verb);
}

void TestInterleave::shrinking()
{
    QStringList steps;
    for (char name = 'a'; name <= 'p'; ++name)
        steps << QString(QLatin1Char(name));
    int tries = 0;
    const auto fails = [&tries](const QStringList &candidate) {
        ++tries;
        return candidate.contains(QStringLiteral("c")) && candidate.contains(QStringLiteral("k"));
    };
    QCOMPARE(FlowSteps::shrink(steps, fails, 200), QStringList({ "c", "k" }));
    QVERIFY(tries < 60);
    // Out of attempts, it keeps what it had.
    QCOMPARE(FlowSteps::shrink(steps, fails, 0), steps);
}

void TestInterleave::regressions_data()
{
    QTest::addColumn<QStringList>("steps");
    // Found by seed 3070 before apply checked its test again after the box: the list arrived
    // while the confirmation was open, and "nmcli con mod UUID ipv4.dns ''" followed.
    QTest::newRow("list arrives during the confirmation")
        << QStringList { "start", "wait 1500", "list ok 36 127.0.0.28,127.0.0.25,127.0.0.16",
                         "apply yes 800", "wait 150" };
    // Found by seed 20261220 before a start waited for an undo: its reset cut the profile lookup,
    // and the undo ended without a word.
    QTest::newRow("start during an undo") << QStringList { "undo yes 30", "start" };
    // A start, or a list that arrives, while nmcli changes the profile: the reset ended nmcli
    // and the change was left half done, or done and never told.
    QTest::newRow("start during the modification")
        << QStringList { "start",    "wait 1500", "nmcli mod 0 600", "apply yes 50",
                         "wait 300", "start",     "wait 2000" };
    QTest::newRow("list arrives during the reactivation")
        << QStringList { "start",        "wait 1500", "nmcli up 0 600",
                         "apply yes 50", "wait 400",  "list ok 10 127.0.0.5",
                         "wait 2000" };
}

void TestInterleave::regressions()
{
    QFETCH(QStringList, steps);
    const FlowRunner::Outcome outcome = FlowRunner::run(steps);
    QVERIFY2(outcome.failure.isEmpty(),
             qPrintable(outcome.failure + QLatin1Char('\n') + numbered(steps)));
}

void TestInterleave::randomSequences()
{
    const int seconds = qEnvironmentVariableIsSet("VELTRAND_INTERLEAVE_SECONDS")
        ? qEnvironmentVariableIntValue("VELTRAND_INTERLEAVE_SECONDS")
        : defaultSeconds;
    const quint64 firstSeed = qEnvironmentVariableIsSet("VELTRAND_INTERLEAVE_SEED")
        ? qgetenv("VELTRAND_INTERLEAVE_SEED").toULongLong()
        : QDate::currentDate().toString(QStringLiteral("yyyyMMdd")).toULongLong();
    if (qEnvironmentVariableIsSet("VELTRAND_INTERLEAVE_STEPS")) {
        QStringList sequence
            = qEnvironmentVariable("VELTRAND_INTERLEAVE_STEPS").split(QLatin1Char(';'));
        for (QString &step : sequence)
            step = step.trimmed();
        const FlowRunner::Outcome outcome = FlowRunner::run(sequence);
        QVERIFY2(outcome.failure.isEmpty(), qPrintable(outcome.failure));
        return;
    }
    say(QStringLiteral("interleave: %1 s from seed %2").arg(seconds).arg(firstSeed));

    QElapsedTimer clock;
    clock.start();
    int sequences = 0;
    int steps = 0;
    QSet<QString> states;
    for (quint64 seed = firstSeed; clock.elapsed() < seconds * 1000; ++seed) {
        const QStringList sequence = FlowSteps::random(seed);
        const FlowRunner::Outcome outcome = FlowRunner::run(sequence);
        ++sequences;
        steps += outcome.stepsRun;
        states.unite(outcome.states);
        if (outcome.failure.isEmpty())
            continue;

        say(QStringLiteral("interleave: seed %1 fails: %2\n%3")
                .arg(seed)
                .arg(outcome.failure, numbered(sequence)));
        QElapsedTimer shrinkClock;
        shrinkClock.start();
        QString lastFailure = outcome.failure;
        const QStringList shrunk = FlowSteps::shrink(
            sequence,
            [&](const QStringList &candidate) {
                if (shrinkClock.elapsed() > shrinkSeconds * 1000)
                    return false;
                const QString failure = FlowRunner::run(candidate).failure;
                if (!failure.isEmpty())
                    lastFailure = failure;
                return !failure.isEmpty();
            },
            60);
        QFAIL(qPrintable(QStringLiteral("seed %1, shrunk to %2 steps (%3):\n%4"
                                        "%5 sequences, %6 steps, %7 states before it")
                             .arg(seed)
                             .arg(shrunk.size())
                             .arg(lastFailure, numbered(shrunk))
                             .arg(sequences)
                             .arg(steps)
                             .arg(states.size())));
    }
    say(QStringLiteral("interleave: %1 sequences, %2 steps, %3 distinct states, seeds %4 to %5")
            .arg(sequences)
            .arg(steps)
            .arg(states.size())
            .arg(firstSeed)
            .arg(firstSeed + sequences - 1));
    if (qEnvironmentVariableIsSet("VELTRAND_INTERLEAVE_STATES")) {
        QStringList sorted = states.values();
        sorted.sort();
        say(QStringLiteral("states:\n  ") + sorted.join(QStringLiteral("\n  ")));
    }
}

VELTRAND_TEST_MAIN(TestInterleave)
#include "tst_interleave.moc"
