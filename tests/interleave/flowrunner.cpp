// SPDX-License-Identifier: GPL-3.0-or-later
#include "flowrunner.h"

#include "applybench.h"
#include "controls.h"
#include "fakeprograms.h"
#include "listserver.h"
#include "mainwindowprobe.h"
#include "processes.h"
#include "testruns.h"

#include "list/multilistitem.h"
#include "window/mainwindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace FlowRunner {
namespace {
#if defined(__SANITIZE_ADDRESS__)
constexpr int slowdown = 3; // a sanitizer build runs everything several times slower
#else
constexpr int slowdown = 1;
#endif

// The next four limits are handed to the program by shortenTimeLimits() as they stand, while the
// bounds the runner derives from them in checkBounds() and endChecks() are multiplied by slowdown.
const int pingLimitMs = 800;
const int listLimitMs = 1500;
const int lookupLimitMs = 1500;
const int nmcliStepLimitMs = 1500;
// Past the program's own bounds: longer than the 2 s notification wait and a process's 1 s end.
const int stallLimitMs = 2500 * slowdown;
const int sequenceLimitMs = 90000 * slowdown;
// Property that generation() writes on a NetworkUtils and ownerGeneration() reads back. Numbers
// start at 1, so an object without the property reads as 0 and matches no test.
const char generationProperty[] = "flowGeneration";
// How many echo requests the window asks ping for: three a server make up its progress.
const int pingsPerServer = 3;

// The interfaces of the chooser; the fake nmcli lists profiles for eth0 and veth0, none for veth9.
const QStringList interfaces { "eth0:10.0.0.2", "veth0:10.0.0.3", "veth9:10.0.0.9" };

// The fakes of this world, beside this file.
QString fakeFile(const char *name)
{
    // The macro has to expand to a string literal, because it is joined to "/" by the compiler.
    return QStringLiteral(VELTRAND_INTERLEAVE_FAKES "/") + QLatin1String(name);
}

QString deviceOf(const QString &entry)
{
    return entry.split(QLatin1Char(':')).constFirst();
}

double averageOf(const QString &summary)
{
    // The second of the fields joined by "/": "10.1/12.5/15.0/1.2" gives 12.5. A text without that
    // field gives 0, which would win any comparison, so checkConsistency() compares averages after
    // it has made sure that no row is still untested.
    return summary.section(QLatin1Char('/'), 1, 1).toDouble();
}

// The program's debug lines, thousands a run, and the X server's refusals of focus for boxes
// that close at once say nothing about the flows.
void quietDebug(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const bool focusNoise = qstrcmp(context.category, "qt.qpa.xcb") == 0
        && message.contains(QLatin1String("SetInputFocus"));
    if (type != QtDebugMsg && type != QtInfoMsg && !focusNoise)
        fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// Plays one sequence of steps against a real MainWindow and watches it. Two paths feed it:
// eventFilter() notices a process as it starts and judges whether it may start now, and tick()
// checks the window's state, answers boxes and begins the next step. run() builds a new object for
// a sequence, since counters and flags such as nextStep and closing are never set back.
class Run : public QObject
{
public:
    explicit Run(const QStringList &steps);
    Outcome execute();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Kind { Apply, Undo };
    // One press of apply or undo, recorded with what the screen showed at that moment. `yes` is
    // set when its box is answered with Yes, and `used` when a "con mod" has relied on it, so one
    // Yes allows one modification.
    struct Confirmation
    {
        Kind kind;
        int generation;
        QString server;
        QString device;
        bool yes = false;
        bool used = false;
    };
    // One "nmcli con mod" or "con up". The process pointer turns null once the program deletes the
    // process, so the arguments and the result are kept here as well. Entries are never removed,
    // because handlers refer to them by index.
    struct Client
    {
        QPointer<QProcess> process;
        int generation; // of the NetworkUtils that started it
        QStringList arguments;
        bool succeeded = false;
        qint64 succeededAt = -1;
        bool followed = false; // its success was taken by the next step or a success box
        bool restore = false; // a step of the undo, not of an apply
    };

    static bool endedWell(const Client &client);
    void trace(const QString &what) const;
    void fail(const QString &what);
    void tick();
    int generation();
    static int ownerGeneration(const QProcess *process);
    void processStarted(QProcess *process);
    void pingStarted(QProcess *process);
    void clientStarted(QProcess *process);
    void checkModification(const QStringList &arguments, int owner);
    void checkConsistency();
    void checkBounds(qint64 now);
    void checkPingOverlaps();
    bool clientStepRunning() const;
    // The profile lookup, or the read of the profile that follows it, is running.
    bool lookingUp() const;
    void checkOutcomesTold(qint64 now);
    // `read`: the read of a profile, which the window's end may end as it ends a lookup.
    void watchToItsEnd(QProcess *process, bool read = false);
    void checkNothingCutShort(bool lookupsToo);
    void recordState();
    void handleBox(qint64 now);
    void boxOpened(QMessageBox *box, qint64 now);
    void runStep(const QString &step);
    void showTestPage();
    void clickUpdate(const QStringList &words);
    void confirmable(Kind kind, const QStringList &words);
    void writeNmcliMode();
    bool flowsUnderWay(bool *lookup, bool *apply, bool *undo, bool *download) const;
    void endChecks();

    QStringList steps;
    // Declared before the window, so that the fakes outlive it: members are destroyed in reverse
    // order.
    FakePrograms fake;
    ListServer server;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<MainWindowProbe> probe;
    std::unique_ptr<Controls> controls;
    QEventLoop loop;
    QTimer ticker;
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 nextStepAt = 0;
    int nextStep = 0;
    // Set from the scheduling of a step until runStep() returns. A step that sits in a box's own
    // event loop keeps it set, so the ticks of that loop answer the box without beginning another
    // step.
    bool inAction = false;
    bool closing = false;
    const bool tracing = qEnvironmentVariableIsSet("VELTRAND_INTERLEAVE_TRACE");
    Outcome outcome;

    int currentGeneration = 0;
    // A QPointer and not a plain pointer: it turns null when the object dies, so a new
    // NetworkUtils that happens to get the old one's address still counts as new.
    QPointer<NetworkUtils> taggedUtils;
    QList<Confirmation> confirmations;
    // The confirmation whose box the change under way opens, once it has looked up and read the
    // profile.
    int expected = -1;
    // The answer, and the delay before it, for the box that `expected` points to. Both mean
    // something only while `expected` is not -1.
    int pendingAnswer = QMessageBox::NoButton;
    int pendingDelayMs = 0;
    QList<Client> clients;
    QList<QPointer<QProcess>> pings;
    // Also the index of the row whose address the next ping has to carry.
    int pingsOfGeneration = 0;
    QPointer<QProcess> lookup;
    QPointer<QProcess> reading; // of the profile, after the lookup
    // The lookups and nmcli steps, which nothing may end before they end by themselves (the
    // window's end only a lookup).
    struct Watched
    {
        QPointer<QProcess> process;
        QString what;
        bool ended = false;
        bool lookup = false;
    };
    QList<Watched> watched;
    // Since when each flow has been under way, in milliseconds of `clock`, or -1 while it is not.
    // checkBounds() keeps the four up to date.
    qint64 testingSince = -1;
    qint64 downloadSince = -1;
    qint64 lookupSince = -1;
    qint64 reconfigurationSince = -1;
    // A box on screen with the answer it will get and the time for it. `confirmation` is an index
    // into confirmations, or -1 for a box that belongs to no recorded press. The list works as a
    // stack, the innermost box last.
    struct OpenBox
    {
        QPointer<QMessageBox> box;
        qint64 answerAt;
        QMessageBox::StandardButton answer;
        int confirmation;
    };
    QList<OpenBox> boxes;
    int nmcliMode[6] = { 0, 0, 0, 0, 0, 0 }; // delay and end of show, mod and up; -1: crash
};

Run::Run(const QStringList &steps)
    : steps(steps)
{
    // PATH holds the fakes and a few tools only: the machine's ping and nmcli are out of reach.
    fake.limitPathTo(ApplyBench::tools());
    fake.install(QStringLiteral("ping"), QStringLiteral(". '%1'").arg(fakeFile("ping")));
    QMap<QString, QString> nmcliSteps;
    for (const char *step : { "show", "mod", "up" })
        nmcliSteps.insert(
            QLatin1String(step),
            QStringLiteral(". '%1' %2").arg(fakeFile("nmcli-step"), QLatin1String(step)));
    fake.installNmcli(Profiles::listing(), nmcliSteps);
    const QByteArray fifo = QFile::encodeName(fake.directory() + QStringLiteral("/fifo"));
    ::mkfifo(fifo.constData(), 0600);
    // A first mode, so that the file is there for a ping started before any "ping" step. Such a
    // step replaces the line with its own words: "ping answer 10 0" would write this one again.
    QFile mode(fake.directory() + QStringLiteral("/ping.mode"));
    if (mode.open(QIODevice::WriteOnly))
        mode.write("answer 10 0\n");
    writeNmcliMode();
}

// Writes the six values as one line, replacing the former one. After the step "nmcli mod crash
// 200" on the initial zeros, it reads "0 0 200 crash 0 0".
void Run::writeNmcliMode()
{
    QStringList fields;
    for (int value : nmcliMode)
        fields << (value < 0 ? QStringLiteral("crash") : QString::number(value));
    QFile mode(fake.directory() + QStringLiteral("/nmcli.mode"));
    if (mode.open(QIODevice::WriteOnly))
        mode.write(fields.join(QLatin1Char(' ')).toUtf8() + '\n');
}

Outcome Run::execute()
{
    // The built-in list holds public servers: no real ping may ever see them.
    const QString ping = QStandardPaths::findExecutable(QStringLiteral("ping"));
    // The whole path is compared, so a ping found elsewhere, or none at all, ends the run before a
    // window exists.
    if (ping != fake.directory() + QStringLiteral("/ping")) {
        outcome.failure = QStringLiteral("setup: the fake ping is not first on PATH");
        return outcome;
    }
    if (!server.listen()) {
        outcome.failure = QStringLiteral("setup: cannot listen on 127.0.0.1:8080");
        return outcome;
    }
    const QtMessageHandler previous = qInstallMessageHandler(quietDebug);
    // On the application, the filter sees the events of objects that do not exist yet. It goes in
    // before the window is built, so that a process started by the constructor would not be
    // missed.
    qApp->installEventFilter(this);
    window = std::make_unique<MainWindow>();
    probe = std::make_unique<MainWindowProbe>(*window);
    controls = std::make_unique<Controls>(*window);
    controls->setInterfaces(interfaces);
    window->show();

    clock.start();
    connect(&ticker, &QTimer::timeout, this, &Run::tick);
    ticker.start(5);
    // Runs until tick() has closed the window and calls loop.exit().
    loop.exec();
    ticker.stop();

    // Controls and probe were made for this window, so they go before it.
    controls.reset();
    probe.reset();
    window.reset();
    // The filter and the message handler stay in place until this is done: it turns the event loop
    // again, and a process started this late still has to be noticed.
    endChecks();
    qApp->removeEventFilter(this);
    qInstallMessageHandler(previous);
    return outcome;
}

// Read from the process itself too: its end reaches the program's handlers before this run's.
bool Run::endedWell(const Client &client)
{
    if (client.succeeded)
        return true;
    // Without a recorded success, a process already deleted counts as not ended well. NotRunning
    // alone is not enough, since a process that could not be started is in that state too; its
    // error() then differs from UnknownError, the value of a process without an error.
    const QProcess *process = client.process;
    return process && process->state() == QProcess::NotRunning
        && process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0
        && process->error() == QProcess::UnknownError;
}

void Run::trace(const QString &what) const
{
    if (tracing)
        fprintf(stderr, "%6lld ms  %s\n", clock.elapsed(), qPrintable(what));
}

// Keeps the first failure, the later ones being mostly its consequences, and returns to the
// caller. The sequence is ended by tick(), which from then on skips its checks, answers boxes
// without delay and closes the window.
void Run::fail(const QString &what)
{
    trace(QStringLiteral("FAIL ") + what);
    if (outcome.failure.isEmpty())
        outcome.failure = what;
}

bool Run::eventFilter(QObject *watched, QEvent *event)
{
    // A process's first child appears while it starts, after its program and arguments are set,
    // and before the event loop turns again.
    if (event->type() == QEvent::ChildAdded) {
        auto *process = qobject_cast<QProcess *>(watched);
        // A process gets more than one child, so the property makes sure that it is handled once.
        // An object without a program has not been told to start anything yet.
        if (process && !process->program().isEmpty() && !process->property("flowSeen").toBool()) {
            process->setProperty("flowSeen", true);
            processStarted(process);
        }
    }
    // The event is only watched; false lets it go on to its receiver.
    return false;
}

// Called by tick() and again wherever the number or the ping count is about to be used, because a
// reset may have come since the last tick. `window` is null while MainWindow is being built or
// destroyed, when there is no probe to ask; the last number then stands.
int Run::generation()
{
    // Every reset replaces the window's NetworkUtils: a new one means a new test.
    NetworkUtils *utils = window ? probe->networkUtils() : nullptr;
    if (utils && utils != taggedUtils) {
        ++currentGeneration;
        pingsOfGeneration = 0;
        utils->setProperty(generationProperty, currentGeneration);
        taggedUtils = utils;
    }
    return currentGeneration;
}

// The test of the NetworkUtils instance that started `process`, which holds it.
int Run::ownerGeneration(const QProcess *process)
{
    // Climbs from the parent upwards, so the NetworkUtils need not own the process directly. A
    // process with none above it gives 0.
    for (const QObject *owner = process->parent(); owner; owner = owner->parent()) {
        if (qobject_cast<const NetworkUtils *>(owner))
            return owner->property(generationProperty).toInt();
    }
    return 0;
}

void Run::processStarted(QProcess *process)
{
    trace(QStringLiteral("started %1 %2")
              .arg(process->program(), process->arguments().join(QLatin1Char(' '))));
    if (process->program() == QLatin1String("ping"))
        pingStarted(process);
    else if (process->program() == QLatin1String("nmcli"))
        clientStarted(process);
    else if (process->program() == QLatin1String("/bin/bash")) {
        lookup = process;
        // Set at the start itself, so that a lookup following another between two ticks gets a
        // time of its own. The read of the profile does not set it again: the bound in
        // checkBounds() covers the two together.
        lookupSince = clock.elapsed();
        watchToItsEnd(process);
    } else
        fail(QStringLiteral("unexpected program started: %1").arg(process->program()));
}

void Run::pingStarted(QProcess *process)
{
    generation();
    for (const QPointer<QProcess> &other : qAsConst(pings)) {
        if (other && other->state() != QProcess::NotRunning)
            fail(QStringLiteral("two pings at once: %1 and %2")
                     .arg(other->arguments().constLast(), process->arguments().constLast()));
    }
    // A test waits for an apply or an undo: it would measure through a connection that is
    // being reactivated.
    if (clientStepRunning() || lookingUp())
        fail(QStringLiteral("ping of %1 while an apply or an undo runs")
                 .arg(process->arguments().constLast()));
    pings << process;
    const QString address = process->arguments().value(process->arguments().size() - 1);
    // The first ping of a test has to be of row 0, the second of row 1 and so on. Past the last
    // row value() gives null, so one ping too many is compared with an empty address and fails.
    const MultiListItem *row = rowsOf(*window).value(pingsOfGeneration);
    const QString next = row ? row->dnsAddress : QString();
    if (address != next)
        fail(QStringLiteral("ping of %1 where the next row is of %2").arg(address, next));
    ++pingsOfGeneration;
}

void Run::watchToItsEnd(QProcess *process, bool read)
{
    // The handlers keep the index and not a reference, which would dangle when the list grows and
    // moves its elements.
    const int index = watched.size();
    watched << Watched { process,
                         process->program() + QLatin1Char(' ')
                             + process->arguments().join(QLatin1Char(' ')),
                         false, read || process->program() != QLatin1String("nmcli") };
    const auto ended = [this, index] { watched[index].ended = true; };
    connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this, ended);
    // QProcess does not emit finished() when the program could not be started, so that case has to
    // be taken as an end here. Other errors are left out, since finished() still follows a crash.
    connect(process, &QProcess::errorOccurred, this, [ended](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            ended();
    });
}

void Run::checkNothingCutShort(bool lookupsToo)
{
    for (Watched &one : watched) {
        // A process object that is gone while no end of it was seen has been deleted in mid-run.
        // With lookupsToo false, lookups and profile reads are passed over, as the window's end
        // may cut them short.
        if (!one.process && !one.ended && (lookupsToo || !one.lookup)) {
            one.ended = true; // said once
            fail(QStringLiteral("%1 was ended before it had ended by itself").arg(one.what));
        }
    }
}

void Run::clientStarted(QProcess *process)
{
    generation();
    const QStringList arguments = process->arguments();
    // "nmcli -t -f FIELDS con show UUID": the profile read before the confirmation, which, like
    // the lookup, the window's end may cut short.
    if (arguments.value(0) == QLatin1String("-t")) {
        // With "-t", "-f" and the fields in places 0 to 2, "con show" stands at 3 and 4.
        // lookingUp() has to be asked before `reading` is set below, or the new process would
        // itself count as one already running.
        if (arguments.mid(3, 2) != QStringList({ "con", "show" }) || lookingUp())
            fail(QStringLiteral("unexpected read: nmcli %1").arg(arguments.join(QLatin1Char(' '))));
        reading = process;
        watchToItsEnd(process, true);
        return;
    }
    watchToItsEnd(process);
    const int owner = ownerGeneration(process);
    const int index = clients.size();
    clients << Client { process, owner, arguments };
    // A modification has seven arguments, the last being "no" for an undo and "yes" for an apply.
    // A "con up" does not say which it belongs to; it takes the flag from its "con mod" further
    // down.
    clients.last().restore = arguments.size() == 7 && arguments.at(6) == QLatin1String("no");
    connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            [this, index](int exitCode, QProcess::ExitStatus status) {
                clients[index].succeeded = status == QProcess::NormalExit && exitCode == 0;
                if (clients[index].succeeded)
                    clients[index].succeededAt = clock.elapsed();
            });
    // The counterpart of the check in pingStarted(): whichever of the two starts second, the
    // overlap is found.
    for (const QPointer<QProcess> &ping : qAsConst(pings)) {
        if (ping && ping->state() != QProcess::NotRunning)
            fail(QStringLiteral("nmcli %1 while the ping of %2 runs")
                     .arg(arguments.join(QLatin1Char(' ')), ping->arguments().constLast()));
    }

    const QString step = arguments.mid(0, 2).join(QLatin1Char(' '));
    if (step == QLatin1String("con mod")) {
        checkModification(arguments, owner);
    } else if (step == QLatin1String("con up")) {
        // Pairs this reactivation with the oldest modification of the same profile and test that
        // ended well and has no "con up" yet. Marking it as followed keeps a second "con up" from
        // relying on it and tells endChecks() that the profile was reactivated.
        for (Client &earlier : clients) {
            if (earlier.generation == owner && endedWell(earlier) && !earlier.followed
                && earlier.arguments.value(1) == QLatin1String("mod")
                && earlier.arguments.value(2) == arguments.value(2)) {
                earlier.followed = true;
                clients[index].restore = earlier.restore;
                return;
            }
        }
        fail(QStringLiteral("nmcli con up %1 without a con mod that ended with 0")
                 .arg(arguments.value(2)));
    } else {
        fail(QStringLiteral("unexpected nmcli call: %1").arg(arguments.join(QLatin1Char(' '))));
    }
}

void Run::checkModification(const QStringList &arguments, int owner)
{
    const QString call = QStringLiteral("nmcli ") + arguments.join(QLatin1Char(' '));
    // The arguments are con, mod, the UUID, then two pairs of setting and value. An undo has an
    // empty value in place 4 and "no" in place 6; an apply has the address and "yes" there.
    const bool undo = arguments.size() == 7 && arguments.at(4).isEmpty()
        && arguments.at(6) == QLatin1String("no");
    const bool apply = arguments.size() == 7 && arguments.at(3) == QLatin1String("ipv4.dns")
        && arguments.at(5) == QLatin1String("ipv4.ignore-auto-dns")
        && arguments.at(6) == QLatin1String("yes");
    if (!undo && !apply) {
        fail(QStringLiteral("unexpected modification: %1").arg(call));
        return;
    }
    const Kind kind = undo ? Kind::Undo : Kind::Apply;
    Confirmation *confirmed = nullptr;
    // Goes through to the end, so the latest unused Yes of this kind is the one taken.
    for (Confirmation &confirmation : confirmations) {
        if (confirmation.kind == kind && confirmation.yes && !confirmation.used)
            confirmed = &confirmation;
    }
    if (!confirmed) {
        fail(QStringLiteral("%1: nobody confirmed it").arg(call));
        return;
    }
    confirmed->used = true;
    // The profile has to be that of the device chosen when the button was pressed, even if the
    // chooser has been moved since.
    if (arguments.at(2) != Profiles::uuidOf(confirmed->device))
        fail(QStringLiteral("%1: the user chose %2").arg(call, confirmed->device));
    if (undo)
        return;
    // The tests are chained, so one call reports one reason. The result on screen comes last and
    // is compared only while there is a window.
    const QString dns = arguments.at(4);
    if (dns.isEmpty() || QHostAddress(dns).isNull())
        fail(QStringLiteral("%1: not a server address").arg(call));
    else if (dns != confirmed->server)
        fail(QStringLiteral("%1: the user confirmed %2").arg(call, confirmed->server));
    else if (owner != confirmed->generation)
        fail(QStringLiteral("%1: confirmed for test %2, written after test %3 replaced it")
                 .arg(call)
                 .arg(confirmed->generation)
                 .arg(owner));
    else if (window && bestAddress(*window) != dns)
        fail(QStringLiteral("%1: the result on screen is now %2").arg(call, bestAddress(*window)));
}

void Run::tick()
{
    const qint64 now = clock.elapsed();
    // The ticker fires every 5 ms, so a gap above the limit means that some handler held up the
    // event loop. The limit is 2.5 s, or 7.5 s in a sanitizer build.
    if (now - lastTick > stallLimitMs)
        fail(QStringLiteral("the event loop stood still for %1 ms").arg(now - lastTick));
    lastTick = now;
    if (now > sequenceLimitMs)
        fail(QStringLiteral("the sequence did not end within %1 s").arg(sequenceLimitMs / 1000));

    // After the first failure the run just winds down. generation() comes first, so that the
    // checks use the ping count of the current test and not that of one just replaced.
    if (outcome.failure.isEmpty()) {
        generation();
        checkConsistency();
        checkBounds(now);
        checkPingOverlaps();
        checkOutcomesTold(now);
        checkNothingCutShort(true);
        recordState();
    }
    // Done after a failure too: an unanswered box would keep its event loop running, and the
    // window could never be closed.
    handleBox(now);
    // An open box or an unfinished step still has the window's code on the call stack, so closing
    // and further steps wait until it has returned.
    if (!boxes.isEmpty() || inAction || closing)
        return;
    // Standing before the test for the last step, this honours a "wait" at the end of a sequence
    // as well. A failure cuts the wait short.
    if (now < nextStepAt && outcome.failure.isEmpty())
        return;
    if (!outcome.failure.isEmpty() || nextStep == steps.size()) {
        trace(QStringLiteral("close"));
        closing = true;
        window->close();
        loop.exit();
        return;
    }
    const QString step = steps.at(nextStep++);
    ++outcome.stepsRun;
    // Set here and not inside the timer's handler, so that a tick coming before that handler
    // cannot schedule a second step.
    inAction = true;
    // On a timer of its own: a timer does not fire again while its handler is still running, and
    // an action may open a box whose event loop has to go on ticking.
    QTimer::singleShot(0, this, [this, step] {
        trace(QStringLiteral("step %1").arg(step));
        runStep(step);
        inAction = false;
    });
}

void Run::checkConsistency()
{
    const QList<MultiListItem *> rows = rowsOf(*window);
    const int count = rows.size();
    const QProgressBar *progress = controls->progress;
    // With 4 rows the maximum has to be 12.
    if (progress->maximum() != count * pingsPerServer || progress->value() < 0
        || progress->value() > progress->maximum())
        fail(QStringLiteral("progress %1 of %2 for %3 rows")
                 .arg(progress->value())
                 .arg(progress->maximum())
                 .arg(count));
    // The pings of the current run, oldest first, are of the rows in their order; the lookups
    // come after them.
    const QList<QProcess *> processes
        = window->findChildren<QProcess *>(QString(), Qt::FindDirectChildrenOnly);
    int ping = 0;
    for (const QProcess *process : processes) {
        if (process->program() != QLatin1String("ping"))
            continue;
        const QString address = process->arguments().constLast();
        if (ping >= count || address != rows.at(ping)->dnsAddress)
            fail(QStringLiteral("ping %1 of the run is of %2, its row of %3")
                     .arg(ping)
                     .arg(address, ping < count ? rows.at(ping)->dnsAddress : QString()));
        ++ping;
    }

    QList<int> red;
    for (int i = 0; i < count; ++i) {
        if (rows.at(i)->useColor)
            red << i;
    }
    if (red.isEmpty())
        return;
    // Red marks the result of a finished test, so a new one has to clear it.
    if (probe->testing()) {
        fail(QStringLiteral("row %1 is red during a test").arg(red.first()));
        return;
    }
    // A completed test: every server measured once, in this test, and the red row its best.
    const QString untested = QStringLiteral("待测试");
    int measured = 0;
    for (const MultiListItem *row : rows)
        measured += row->resultText != untested;
    // Three counts have to agree for n servers: n results, n pings since the last reset, and
    // exactly one red row.
    if (measured != count || pingsOfGeneration != count || red.size() != 1) {
        fail(QStringLiteral("%1 red rows after %2 pings and %3 results for %4 servers")
                 .arg(red.size())
                 .arg(pingsOfGeneration)
                 .arg(measured)
                 .arg(count));
        return;
    }
    const QString failure = QStringLiteral("000/999/999/0");
    const MultiListItem *best = rows.at(red.first());
    for (const MultiListItem *row : rows) {
        if (row->resultText == failure)
            continue;
        // A failure may be red only if every row failed, since any row that answered is then
        // reported here. The comparison is strict: with the red row at 12.5, another at 12.5
        // passes and one at 12.4 fails, so a tie may go to either.
        if (best->resultText == failure || averageOf(row->resultText) < averageOf(best->resultText))
            fail(QStringLiteral("red %1 (%2) but %3 answered with %4")
                     .arg(best->dnsAddress, best->resultText, row->dnsAddress, row->resultText));
    }
}

bool Run::flowsUnderWay(bool *lookingUp, bool *applying, bool *undoing, bool *download) const
{
    *lookingUp = this->lookingUp();
    *applying = false;
    *undoing = false;
    // The restore flag alone tells undo from apply, so a "con up" is counted correctly once
    // clientStarted() has paired it with its modification.
    for (const Client &client : clients) {
        if (client.process && client.process->state() != QProcess::NotRunning) {
            (client.restore ? *undoing : *applying) = true;
        }
    }
    *download = false;
    if (window) {
        const QList<QNetworkReply *> replies = window->findChildren<QNetworkReply *>();
        for (const QNetworkReply *reply : replies)
            *download = *download || !reply->isFinished();
    }
    return *lookingUp || *applying || *undoing || *download;
}

void Run::checkBounds(qint64 now)
{
    bool lookingUp, applying, undoing, download;
    flowsUnderWay(&lookingUp, &applying, &undoing, &download);
    // Keeps the start of one flow and compares its age with the limit. A tick that finds the flow
    // off clears the start, so the next run is timed afresh.
    const auto bound = [&](bool on, qint64 &since, qint64 limitMs, const char *what) {
        if (!on) {
            since = -1;
            return;
        }
        if (since < 0)
            since = now;
        if (now - since > limitMs * slowdown)
            fail(QStringLiteral("%1 still under way after %2 ms")
                     .arg(QLatin1String(what))
                     .arg(now - since));
    };
    // A test may take longer the more rows it has: 4 rows give 4 * (800 + 500) + 2000 = 7200 ms,
    // or 21.6 s in a sanitizer build.
    bound(probe->testing(), testingSince, rowsOf(*window).size() * (pingLimitMs + 500) + 2000,
          "a test run");
    bound(download, downloadSince, listLimitMs + 2000, "a list download");
    // The lookup and the read of the profile, each within the limit.
    bound(lookingUp, lookupSince, 2 * lookupLimitMs + 2000, "a profile lookup");
    bound(applying || undoing, reconfigurationSince, 2 * nmcliStepLimitMs + 2000,
          "a reconfiguration");
}

void Run::checkPingOverlaps()
{
    // The file being there is the finding; its content serves the message. This covers the ping
    // processes themselves, where pingStarted() looks at the QProcess objects.
    QFile overlaps(fake.directory() + QStringLiteral("/ping.overlaps"));
    if (overlaps.open(QIODevice::ReadOnly))
        fail(QStringLiteral("two pings ran at once (pids %1)")
                 .arg(QString::fromUtf8(overlaps.readAll().trimmed())));
}

bool Run::lookingUp() const
{
    return (lookup && lookup->state() != QProcess::NotRunning)
        || (reading && reading->state() != QProcess::NotRunning);
}

bool Run::clientStepRunning() const
{
    for (const Client &client : clients) {
        if (client.process && client.process->state() != QProcess::NotRunning)
            return true;
    }
    return false;
}

void Run::checkOutcomesTold(qint64 now)
{
    // A reactivation that ended with 0 is told by its success box at once, whatever resets came
    // meanwhile, as long as the window is there to show it.
    for (const Client &client : qAsConst(clients)) {
        // On a "con up", `followed` means that a success box has claimed it in boxOpened(). One
        // second is allowed for that, three in a sanitizer build.
        if (client.arguments.value(1) == QLatin1String("up") && client.succeededAt >= 0
            && !client.followed && now - client.succeededAt > 1000 * slowdown)
            fail(QStringLiteral("nmcli %1 ended with 0 %2 ms ago, and no box has said so")
                     .arg(client.arguments.join(QLatin1Char(' ')))
                     .arg(now - client.succeededAt));
    }
}

// Notes the combination of flows seen at this tick, such as "result+lookup". The parts come in a
// fixed order, so the same combination gives the same text; with nothing going on it is empty.
void Run::recordState()
{
    bool lookingUp, applying, undoing, download;
    flowsUnderWay(&lookingUp, &applying, &undoing, &download);
    QStringList state;
    if (probe->testing())
        state << QStringLiteral("testing");
    if (!bestRows(*window).isEmpty())
        state << QStringLiteral("result");
    if (dnsApplied)
        state << QStringLiteral("applied");
    if (lookingUp)
        state << QStringLiteral("lookup");
    if (applying)
        state << QStringLiteral("apply");
    if (undoing)
        state << QStringLiteral("undo");
    if (download)
        state << QStringLiteral("download");
    if (!boxes.isEmpty())
        state << (boxes.constLast().confirmation >= 0 ? QStringLiteral("confirm")
                                                      : QStringLiteral("box"));
    outcome.states.insert(state.join(QLatin1Char('+')));
}

void Run::handleBox(qint64 now)
{
    // Boxes that closed by themselves and were deleted leave a null pointer on top of the stack.
    while (!boxes.isEmpty() && !boxes.constLast().box)
        boxes.removeLast();
    auto *active = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (active && active->isVisible() && !active->property("flowSeen").toBool()) {
        active->setProperty("flowSeen", true);
        boxOpened(active, now);
    }
    if (boxes.isEmpty())
        return;
    OpenBox &top = boxes.last();
    // Waits while another window is in front or the answer is not yet due. After a failure the
    // delay no longer counts.
    if (top.box != active || (now < top.answerAt && outcome.failure.isEmpty()))
        return;
    // The entry is taken off and the Yes recorded before the click: the click may lead straight to
    // "nmcli con mod", and checkModification() then already looks for that Yes.
    const OpenBox answered = boxes.takeLast();
    if (answered.confirmation >= 0)
        confirmations[answered.confirmation].yes = answered.answer == QMessageBox::Yes;
    if (QAbstractButton *button = answered.box->button(answered.answer))
        button->click();
    else
        answered.box->reject();
}

void Run::boxOpened(QMessageBox *box, qint64 now)
{
    trace(QStringLiteral("box %1: %2").arg(box->windowTitle(), box->text()));
    OpenBox open { box, now + 20, QMessageBox::Ok, -1 };
    const bool asks = box->standardButtons().testFlag(QMessageBox::Yes);
    if (asks) {
        // A question that no recorded press led to is declined, so it cannot change a profile.
        open.answer = QMessageBox::No;
        if (expected >= 0) {
            // Clears `expected` in the same step, so that a second question does not get this
            // answer too.
            open.confirmation = std::exchange(expected, -1);
            open.answer = QMessageBox::StandardButton(pendingAnswer);
            open.answerAt = now + pendingDelayMs;
        }
    } else if (!box->standardButtons().testFlag(QMessageBox::Ok)) {
        open.answer = QMessageBox::Cancel;
    }
    // "重启成功" and the undo's "已恢复自动获取DNS" may only follow the two client steps of that
    // flow, both ended with 0.
    const bool restored = box->text().contains(QStringLiteral("已恢复"));
    if ((restored || box->windowTitle() == QStringLiteral("成功"))
        && box->icon() != QMessageBox::Warning) {
        bool found = false;
        // Takes the first "con up" of the right kind that no box has claimed. endedWell() is asked
        // because the program may open the box before this run's own handler has recorded the
        // success.
        for (Client &client : clients) {
            if (!found && client.arguments.value(1) == QLatin1String("up") && endedWell(client)
                && !client.followed && client.restore == restored) {
                client.followed = true;
                found = true;
            }
        }
        if (!found)
            fail(QStringLiteral("\"%1\" shown without both nmcli steps ending with 0")
                     .arg(box->text()));
    }
    boxes << open;
}

void Run::showTestPage()
{
    if (controls->pages->currentWidget() != controls->testPage)
        controls->next->click();
}

void Run::confirmable(Kind kind, const QStringList &words)
{
    QAction *undo = kind == Kind::Undo ? controls->undo : nullptr;
    if (kind == Kind::Undo && !undo)
        return; // a build without the menu entry
    generation();
    const QString device = deviceOf(controls->interfaces->currentText());
    // Recorded before the click, which may change what is on screen. A press that is refused
    // leaves its entry behind with `yes` false, and that allows no modification.
    confirmations << Confirmation { kind, currentGeneration, bestAddress(*window), device };
    // Its box comes once the profile has been looked up and read, if the press began a change: a
    // press refused meanwhile leaves the change under way its own.
    const bool underWay = probe->changeUnderWay();
    if (kind == Kind::Apply) {
        showTestPage();
        controls->apply->click();
    } else {
        undo->trigger();
    }
    if (underWay || !probe->changeUnderWay())
        return;
    expected = confirmations.size() - 1;
    // "apply yes 50" answers Yes after 50 ms. Any other word, or none, means No, and a missing
    // delay is 0.
    pendingAnswer = words.value(1) == QLatin1String("yes") ? QMessageBox::Yes : QMessageBox::No;
    pendingDelayMs = words.value(2).toInt();
}

void Run::clickUpdate(const QStringList &words)
{
    showTestPage();
    // A press that is accepted creates a network manager below the window, so an unchanged count
    // shows that it was refused. No answer may be queued then, as it would be left over for a
    // later request.
    const auto managers = [this] { return window->findChildren<QNetworkAccessManager *>().size(); };
    const int before = managers();
    controls->update->click();
    if (managers() == before)
        return; // refused: no request goes out
    const QString kind = words.value(1);
    if (kind == QLatin1String("ok")) {
        // Commas stand for line ends, since a step is split at blanks: "A,B" becomes the lines A
        // and B.
        const QByteArray body
            = words.value(3).replace(QLatin1Char(','), QLatin1Char('\n')).toUtf8();
        server.enqueue(ListServer::ok(body + '\n', words.value(2).toInt()));
    } else if (kind == QLatin1String("status")) {
        server.enqueue({ { { 0, ListServer::head(words.value(2).toUtf8() + " Failed", 0) } } });
    } else if (kind == QLatin1String("cut")) {
        server.enqueue({ { { words.value(2).toInt(),
                             ListServer::head("200 OK", 100) + "127.0.0.1\n127.0" } } });
    } else if (kind == QLatin1String("empty")) {
        server.enqueue(ListServer::ok(QByteArray()));
    } else {
        server.enqueue({ {}, true });
    }
}

void Run::runStep(const QString &step)
{
    const QStringList words = step.split(QLatin1Char(' '));
    const QString verb = words.first();
    const QStackedWidget *pages = controls->pages;
    if (verb == QLatin1String("next")) {
        if (pages->currentWidget() == controls->introPage)
            controls->next->click();
    } else if (verb == QLatin1String("back")) {
        if (pages->currentWidget() == controls->testPage)
            controls->previous->click();
    } else if (verb == QLatin1String("start")) {
        showTestPage();
        controls->start->click();
    } else if (verb == QLatin1String("iface")) {
        showTestPage();
        controls->interfaces->setCurrentIndex(words.value(1).toInt());
    } else if (verb == QLatin1String("wait")) {
        // Just sets a time and returns, so the checks go on at every tick of the wait.
        nextStepAt = clock.elapsed() + words.value(1).toInt();
    } else if (verb == QLatin1String("list")) {
        clickUpdate(words);
    } else if (verb == QLatin1String("apply")) {
        confirmable(Kind::Apply, words);
    } else if (verb == QLatin1String("undo")) {
        confirmable(Kind::Undo, words);
    } else if (verb == QLatin1String("ping")) {
        QFile mode(fake.directory() + QStringLiteral("/ping.mode"));
        if (mode.open(QIODevice::WriteOnly))
            mode.write(words.mid(1).join(QLatin1Char(' ')).toUtf8() + '\n');
    } else if (verb == QLatin1String("nmcli")) {
        // "show", "mod" and "up" have their pairs at 0, 2 and 4. The step names the end first and
        // the delay second, the other way round than the file: "nmcli up 4 300" puts 300 at place
        // 4 and the exit code 4 at place 5.
        const int at = 2 * QStringList({ "show", "mod", "up" }).indexOf(words.value(1));
        nmcliMode[at] = words.value(3).toInt();
        nmcliMode[at + 1] = words.value(2) == QLatin1String("crash") ? -1 : words.value(2).toInt();
        writeNmcliMode();
    } else {
        fail(QStringLiteral("unknown step: %1").arg(step));
    }
}

void Run::endChecks()
{
    // A reconfiguration still running goes on after the window has gone, within its time limits.
    const bool settled = QTest::qWaitFor([] { return Processes::childrenOf(::getpid()).isEmpty(); },
                                         (2 * nmcliStepLimitMs + 3000) * slowdown);
    if (!settled) {
        QStringList left;
        for (qint64 pid : Processes::childrenOf(::getpid())) {
            // The kernel separates the arguments in this file with null bytes, which are turned
            // into blanks for the message.
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
            cmdline.open(QIODevice::ReadOnly);
            left << QString::fromLocal8Bit(cmdline.readAll().replace('\0', ' ')).trimmed();
        }
        fail(QStringLiteral("processes left after the window closed: %1")
                 .arg(left.join(QStringLiteral("; "))));
    }
    checkPingOverlaps();
    // The ticks have stopped by now, so this last pass covers the nmcli steps that went on after
    // the window had closed.
    checkNothingCutShort(false);
    // Neither a reset nor the window's end leaves a profile changed but not reactivated.
    for (const Client &client : qAsConst(clients)) {
        if (client.arguments.value(1) == QLatin1String("mod") && endedWell(client)
            && !client.followed)
            fail(QStringLiteral("nmcli %1 ended with 0, and the profile was never reactivated")
                     .arg(client.arguments.join(QLatin1Char(' '))));
    }
}
} // namespace

Outcome run(const QStringList &steps)
{
    Run run(steps);
    return run.execute();
}

// run() does not call this. It has to be called before the first run, because the runner's own
// bounds are worked out from these shortened limits.
void shortenTimeLimits()
{
    MainWindowProbe::setPingTimeLimit(pingLimitMs);
    MainWindowProbe::setListTimeLimit(listLimitMs);
    MainWindowProbe::setLookupTimeLimit(lookupLimitMs);
    MainWindowProbe::setNmcliStepTimeLimit(nmcliStepLimitMs);
}
} // namespace FlowRunner
