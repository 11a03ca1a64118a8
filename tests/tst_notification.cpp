// SPDX-License-Identifier: GPL-3.0-or-later
// The completion notification: the Notify call as a strict service sees it, the action that
// raises the window, and a run without a service or without a session bus.
#include "list/multilistitem.h"
#include "mainwindowprobe.h"
#include "testmain.h"

#include "debugcapture.h"
#include "eventcounter.h"
#include "fakeprograms.h"
#include "notificationservice.h"
#include "testruns.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QPushButton>
#include <QSignalSpy>

#include <memory>

// Drives a MainWindow through complete runs on a fake ping and checks the Notify calls that leave
// it, the window's reaction to ActionInvoked, and the debug lines left when nobody can take the
// call. The tests in the parent process share one NotificationService, whose counters keep
// growing, so they compare with counts taken beforehand or use the latest one. The tests that need
// another bus start this program again with VELTRAND_TEST_CHILD set: the same function then takes
// its parent branch in one process and its child branch in the other.
class TestNotification : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void serviceRefusesOtherSignatures_data();
    void serviceRefusesOtherSignatures();
    void notifyArguments();
    void action_data();
    void action();
    void withoutNotifications_data();
    void withoutNotifications();
    void actionOnceServiceStarts();

private:
    // Null in a child process, where initTestCase() returns before making it. A test that uses it
    // must leave first when inChild() is true.
    std::unique_ptr<NotificationService> service;
};

namespace {
// Ends with the quote that opens the message, which withoutNotifications() counts on when it
// checks that the message has some text.
const QString errorLine = QStringLiteral("D-Bus Error: \"");
const QString disconnectedLine
    = QStringLiteral("QDBusConnection::sessionBus().isConnected() failed");

// Set in the copies of this program that the tests without a service or a bus start.
bool inChild()
{
    // Tests for presence, so the value given by runChild() does not matter.
    return qEnvironmentVariableIsSet("VELTRAND_TEST_CHILD");
}

// Every server answers alike: the first is the best.
const QStringList pingReply { QStringLiteral("* 1.5/2.5/3.5/0.5") };

// Keeps the order in which the lines were written. The D-Bus error matches by its start, since its
// message varies, and the connection line must match in full.
QStringList notificationLines(const DebugCapture &debug)
{
    QStringList lines;
    for (const QString &line : debug.lines())
        if (line.startsWith(errorLine) || line == disconnectedLine)
            lines << line;
    return lines;
}

// A run that ends normally: every server measured, the first row the best, in red.
void checkCompleted(MainWindow &window)
{
    QVERIFY(!MainWindowProbe(window).testing());
    // One copy of the text for each built-in server, so a missing row fails here as surely as a
    // wrong one.
    QCOMPARE(rowTexts(window),
             QVector<QString>(builtInServers().size(), QStringLiteral("1.5/2.5/3.5/0.5")).toList());
    QCOMPARE(bestRows(window), QList<int> { 0 });
    QCOMPARE(rowsOf(window).first()->textColor, QColor(Qt::red));
}

// Runs `function` of this program in a child process, under `wrapper` if one is given.
void runChild(const QString &function, const QStringList &wrapper,
              const QProcessEnvironment &changes)
{
    // Starts from the parent's environment, so the PATH that leads to the fake ping reaches the
    // child too. The entries of `changes` go in last and win over both the inherited values and
    // the two set here.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELTRAND_TEST_CHILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const QString &key : changes.keys())
        env.insert(key, changes.value(key));
    QStringList command = wrapper;
    // The function name is the child's one argument, so Qt Test runs just that function there.
    // With an empty wrapper, this program itself is the first entry.
    command << QCoreApplication::applicationFilePath() << function;

    QProcess child;
    child.setProcessEnvironment(env);
    // Output and errors come back as one text, which becomes the failure message below. Without it
    // a failing child would report no more than its exit code.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // takeFirst() removes the program from the list, and start() takes the list by reference, so
    // it sees what remains as the arguments.
    child.start(command.takeFirst(), command);
    // A failed check returns from this helper alone, not from the test that called it, so callers
    // return straight after runChild().
    QVERIFY(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             output.constData());
}

} // namespace

void TestNotification::initTestCase()
{
    // A service made here would register on the child's bus as well and spoil the tests that need
    // a bus without one.
    if (inChild())
        return;
    service = std::make_unique<NotificationService>();
    QVERIFY(service->isRegistered());
}

void TestNotification::cleanupTestCase()
{
    service.reset();
}

void TestNotification::serviceRefusesOtherSignatures_data()
{
    // Index into the eight Notify arguments of the test below, counted from 0.
    QTest::addColumn<int>("position");
    QTest::addColumn<QVariant>("value"); // invalid: the argument is left out
    QTest::addColumn<bool>("accepted");
    QTest::newRow("as the window sends") << 0 << QVariant(QStringLiteral("Veltrand")) << true;
    // The argument is an unsigned 32-bit number in the Notify signature. A signed 0 has the same
    // value but travels as another D-Bus type.
    QTest::newRow("signed replaces_id") << 1 << QVariant(int(0)) << false;
    QTest::newRow("64-bit timeout") << 7 << QVariant(qint64(3000)) << false;
    // Seven arguments are left, and the timeout moves into the place of the hints.
    QTest::newRow("no hints") << 6 << QVariant() << false;
}

void TestNotification::serviceRefusesOtherSignatures()
{
    // `service` is null in a child, so the lines below must not run there.
    if (inChild())
        QSKIP("needs the service");
    QFETCH(int, position);
    QFETCH(QVariant, value);
    QFETCH(bool, accepted);
    // The C++ types decide the D-Bus signature of the message, here susssasa{sv}i. Hence the
    // explicit uint for the second argument: a plain 0 would go out as signed.
    QList<QVariant> arguments { QStringLiteral("Veltrand"),
                                QVariant::fromValue(uint(0)),
                                QStringLiteral("veltrand"),
                                QStringLiteral("s"),
                                QStringLiteral("b"),
                                QStringList(),
                                QVariantMap(),
                                int(3000) };
    if (value.isValid())
        arguments[position] = value;
    else
        arguments.removeAt(position);
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    call.setArguments(arguments);
    // Taken before the call because the service has been counting since initTestCase().
    const int calls = service->calls().size();
    const int refused = service->refusedCalls();

    const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
    if (accepted) {
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QCOMPARE(service->calls().size(), calls + 1);
    } else {
        QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
        QCOMPARE(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
        QCOMPARE(service->refusedCalls(), refused + 1);
        // A refused call must not be recorded as a notification as well.
        QCOMPARE(service->calls().size(), calls);
    }
}

void TestNotification::notifyArguments()
{
    if (inChild())
        QSKIP("needs the service");
    FakePrograms fake;
    fake.installPing(pingReply);
    MainWindow window;
    DebugCapture debug;
    const int before = service->calls().size();
    const int refused = service->refusedCalls();

    QVERIFY(runToEnd(window));
    checkCompleted(window);
    QCOMPARE(service->calls().size(), before + 1);
    // The window's own call has the exact signature; a refusal would otherwise show just as a
    // missing call.
    QCOMPARE(service->refusedCalls(), refused);
    const NotificationService::Call call = service->calls().last();
    QCOMPARE(call.appName, QStringLiteral("Veltrand"));
    QCOMPARE(call.replacesId, 0u);
    QCOMPARE(call.appIcon, QStringLiteral("veltrand"));
    QCOMPARE(call.summary, QStringLiteral("Complete"));
    QCOMPARE(call.body, QStringLiteral("The test has completed"));
    // Keys and labels alternate, so these two strings make one action. Its key, ShowWindow, is
    // what action() sends back.
    QCOMPARE(call.actions, QStringList({ "ShowWindow", "Show Me" }));
    QVERIFY(call.hints.isEmpty());
    QCOMPARE(call.expireTimeout, 3000);
    QVERIFY2(notificationLines(debug).isEmpty(), qPrintable(notificationLines(debug).join('\n')));
}

void TestNotification::action_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("start"); // minimised, maximised or covered
    QTest::addColumn<int>("runs");
    QTest::addColumn<bool>("shows");
    QTest::newRow("minimised") << "ShowWindow"
                               << "minimised" << 1 << true;
    QTest::newRow("maximised") << "ShowWindow"
                               << "maximised" << 1 << true;
    QTest::newRow("covered") << "ShowWindow"
                             << "covered" << 1 << true;
    QTest::newRow("after three runs") << "ShowWindow"
                                      << "minimised" << 3 << true;
    // Differs from the window's key in case alone, so the comparison must be exact.
    QTest::newRow("other case") << "showwindow"
                                << "minimised" << 1 << false;
    QTest::newRow("other key") << "default"
                               << "maximised" << 1 << false;
}

void TestNotification::action()
{
    if (inChild())
        QSKIP("needs the service");
    QFETCH(QString, key);
    QFETCH(QString, start);
    QFETCH(int, runs);
    QFETCH(bool, shows);
    FakePrograms fake;
    fake.installPing(pingReply);
    MainWindow window;
    window.resize(900, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (int i = 0; i < runs; ++i)
        QVERIFY(runToEnd(window));
    // Taken while the window is in its normal state, to check later that the action brings back
    // this size and place.
    const QRect normalGeometry = window.geometry();

    // Declared outside the branches so that it stays up until the end of the test. It is shown in
    // the covered case alone.
    QWidget cover;
    if (start == QLatin1String("minimised")) {
        window.showMinimized();
    } else if (start == QLatin1String("maximised")) {
        window.showMaximized();
    } else {
        cover.setGeometry(window.geometry());
        cover.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cover));
        cover.raise();
        cover.activateWindow();
        // Waits until the cover really lies on top, or the last check could pass without any
        // raise.
        QTRY_COMPARE(QApplication::topLevelAt(window.geometry().center()), &cover);
        QTRY_VERIFY(cover.isActiveWindow());
    }
    // The window must have lost activation first, so that being active at the end is the action's
    // doing.
    QTRY_VERIFY(!window.isActiveWindow());
    const Qt::WindowStates state = window.windowState();

    QDBusInterface watcher(QStringLiteral("org.freedesktop.Notifications"),
                           QStringLiteral("/org/freedesktop/Notifications"),
                           QStringLiteral("org.freedesktop.Notifications"));
    // A second listener for the same signal. Once it has fired, the signal did go over the bus,
    // and a window that stays put has ignored the key.
    QSignalSpy delivered(&watcher, SIGNAL(ActionInvoked(uint, QString)));
    // Made after the window and its cover are arranged, so the count starts at 0 for the action
    // itself.
    EventCounter raises(QEvent::ZOrderChange, &window);
    // The number of calls so far serves as the id of the latest notification. It includes those of
    // earlier tests, so it can be higher than `runs`.
    QVERIFY(service->invokeAction(uint(service->calls().size()), key));
    QVERIFY(delivered.wait(5000));
    // Leaves time for a second raise, or an unwanted one, to arrive before the count is read.
    QTest::qWait(100);

    if (!shows) {
        QCOMPARE(raises.count(), 0);
        QCOMPARE(window.windowState(), state);
        QVERIFY(!window.isActiveWindow());
        return;
    }
    QCOMPARE(raises.count(), 1); // the window's one subscription, however many notifications
    // Neither minimised nor maximised: the action also takes a maximised window back to its normal
    // size.
    QCOMPARE(window.windowState(), Qt::WindowNoState);
    QVERIFY(window.isVisible());
    QTRY_VERIFY(window.isActiveWindow());
    QTRY_COMPARE(window.geometry(), normalGeometry);
    QTRY_COMPARE(QApplication::topLevelAt(window.geometry().center()), &window);
}

void TestNotification::withoutNotifications_data()
{
    QTest::addColumn<bool>("bus"); // a session bus, without a notification service on it
    QTest::newRow("no service") << true;
    QTest::newRow("no session bus") << false;
}

void TestNotification::withoutNotifications()
{
    QFETCH(bool, bus);
    // The parent's half: it prepares the fake ping and the bus, and leaves the checks to the
    // child.
    if (!inChild()) {
        FakePrograms fake;
        fake.installPing(pingReply);
        QStringList wrapper;
        QProcessEnvironment changes;
        if (bus) {
            // A second bus of the session's own kind: nothing on it and nothing to start on
            // demand.
            const QString config = qEnvironmentVariable("VELTRAND_TEST_BUS_CONFIG");
            QVERIFY2(!config.isEmpty(), "run through tests/sessions/with-session.sh");
            wrapper
                = QStringList { QStringLiteral("dbus-run-session"),
                                QStringLiteral("--config-file=") + config, QStringLiteral("--") };
        } else {
            // Names a socket that does not exist in the fake programs' directory, so connecting
            // fails.
            changes.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=") + fake.directory()
                               + QStringLiteral("/no-bus-here"));
        }
        // Function and row joined by a colon, Qt Test's way to pick one row, as in
        // "withoutNotifications:no service". The child thus fetches the same value of `bus`.
        runChild(QStringLiteral("withoutNotifications:") + QLatin1String(QTest::currentDataTag()),
                 wrapper, changes);
        return;
    }
    // The built-in servers are public: never without the fake ping of the parent.
    QVERIFY2(FakePrograms::firstOnPath(QStringLiteral("ping")), "no fake ping first on PATH");
    // Makes sure the bus is as the row wants it, or the line counts below would prove nothing.
    QCOMPARE(QDBusConnection::sessionBus().isConnected(), bus);
    MainWindow window;
    DebugCapture debug;
    QVERIFY(runToEnd(window));
    checkCompleted(window);
    // The call's error, and without a bus the connection's.
    const QStringList lines = notificationLines(debug);
    QCOMPARE(lines.size(), bus ? 1 : 2);
    QVERIFY2(lines.first().startsWith(errorLine), qPrintable(lines.first()));
    // errorLine has 14 characters and an empty message would add just the closing quote, 15 in
    // all. More than that means there is some text.
    if (bus)
        QVERIFY2(lines.first().size() > errorLine.size() + 1, "the error message is missing");
    else
        QCOMPARE(lines.last(), disconnectedLine);
}

// A notification service that starts after the first notification, as one started by hand or late
// in a session: the process's one interface was made while there was none.
void TestNotification::actionOnceServiceStarts()
{
    // The parent again only prepares and waits. The child gets a bus of its own, since the service
    // of initTestCase() already holds the name on the parent's.
    if (!inChild()) {
        FakePrograms fake;
        fake.installPing(pingReply);
        const QString config = qEnvironmentVariable("VELTRAND_TEST_BUS_CONFIG");
        QVERIFY2(!config.isEmpty(), "run through tests/sessions/with-session.sh");
        runChild(QStringLiteral("actionOnceServiceStarts"),
                 { QStringLiteral("dbus-run-session"), QStringLiteral("--config-file=") + config,
                   QStringLiteral("--") },
                 QProcessEnvironment());
        return;
    }
    // The built-in servers are public: never without the fake ping of the parent.
    QVERIFY2(FakePrograms::firstOnPath(QStringLiteral("ping")), "no fake ping first on PATH");
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    DebugCapture debug;
    QVERIFY(runToEnd(window));
    QCOMPARE(notificationLines(debug).size(), 1); // no service yet

    // Hides the member of the same name, which is null in the child. It must come after the first
    // run, whose failed call is the point of the test.
    NotificationService service;
    QVERIFY(service.isRegistered());
    QVERIFY(runToEnd(window));
    // The first run's notification is not delivered late, so the second run's is number 1, the id
    // used below.
    QCOMPARE(service.calls().size(), 1);
    window.showMinimized();
    // Waits for the state to take effect, so that the check for WindowNoState shows a real change.
    QTRY_VERIFY(window.isMinimized());

    EventCounter raises(QEvent::ZOrderChange, &window);
    QVERIFY(service.invokeAction(1, QStringLiteral("ShowWindow")));
    QTRY_COMPARE(raises.count(), 1);
    QCOMPARE(window.windowState(), Qt::WindowNoState);
    QTest::qWait(100);
    QCOMPARE(raises.count(), 1); // one subscription for the window, however many notifications
}

VELTRAND_TEST_MAIN(TestNotification)
#include "tst_notification.moc"
