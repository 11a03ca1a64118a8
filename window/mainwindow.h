// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include "core/deviceconnection.h"
#include "core/dnsplan.h"
#include "core/failuremessage.h"
#include "core/pingreading.h"
#include "core/stepend.h"

#include <DMainWindow>
#include <DSimpleListItem>

#include <QColor>
#include <QHostAddress>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

class DnsCheck;
class ListReplyGuard;
class MultiListView;
class NetworkUtils;
class QNetworkAccessManager;
class QNetworkReply;
class QProgressBar;
struct MainWindowForm;
struct ProfileState;

// True once the best server of the last test has been written to a connection; cleared by every
// reset. Deliberate: a process-wide flag, not a member of the window, as the flows have always
// shared it.
extern bool dnsApplied;

// The window and its flows. Each flow has a file of its own in window/ (the comments below name
// it); the form (mainwindowform.cpp) builds the widgets. The signal and the slots keep their
// names and order: the form connects on_update_DNS_List_clicked by name, the notification
// connects slotActionInvoked by its signature, and tst_conformance checks all of them.
class MainWindow : public Dtk::Widget::DMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Once every window has gone: the interface whose profile a window let go of on its way out
    // is still being changed; empty when none.
    static QString changeBeingFinished();
    // Once every window has gone: runs the event loop until a change of a profile that a window
    // let go of on its way out has ended, each step within its time limit. main calls it last.
    static void finishChanges();

signals:
    void pingFinished();

private slots:
    void processFinished(int index); // testrun.cpp
    void startTest(); // testrun.cpp
    void setDns(); // dnsapply.cpp
    void on_update_DNS_List_clicked(); // listdownload.cpp
    void replyFinished(QNetworkReply *reply); // listdownload.cpp
    // Deliberate: `action` by value, the signature the notification's signal is connected by.
    void slotActionInvoked(uint id, QString action);

private:
    // The window, its pages, the server list and the interface chooser: mainwindow.cpp
    void initView();
    // Makes `servers` the list under test, whether built in, downloaded or a test's: the run
    // state is reset and every row waits for its test.
    void takeServerList(const QStringList &servers);
    void loadInterfaces();
    void initAccessibility(); // accessiblenames.cpp
    void initMenu(); // the ☰ menu's entries: mainmenu.cpp

    // The test run, one ping after the other: testrun.cpp
    void resetTest();
    // Deliberate: the ping's fixed arguments by value, a copy for each server.
    void runPing(QStringList command, int index);
    void runNextPing(QStringList command);
    void finishTest();
    void abortTest();
    void disconnectRun();
    void parsePingOutput(int index);

    // The result list's rows: resultlist.cpp
    void refreshList();
    void colorBestItem(bool useColor, const QColor &color);
    void setItemResult(int index, const QString &text);
    // The row of server `index` shows `reading`, and keeps it for what a screen reader says.
    void showReading(int index, const PingReading &reading);
    // The row at bestIndex is told that it is the best and drawn in the best server's colour.
    void markBestItem();

    // Applying the best server is setDns: dnsapply.cpp. The undo, the profile's DNS back as it
    // was before the first apply, or to automatic, from the ☰ menu: dnsundo.cpp.
    void undoDns();

    // What the apply and the undo share: profilechange.cpp, profilelookup.cpp
    struct ProfileChange
    {
        enum Purpose { Apply, Undo };
        Purpose purpose;
        QString device;
        QHostAddress server; // an apply's: the best server of its test
        int confirmedTest = 0; // an apply's: the test that server is the best of
    };
    // What the user confirmed: what is written, the success box's line that names it (an apply's
    // is told once its server has answered, with the answer time), and the server that is
    // written and should then be the first in effect (empty: whichever of the device's).
    struct ConfirmedChange
    {
        ProfileWrite write;
        QString changed;
        QString server;
    };
    // Asks the user, from what the profile holds now and what else runs on the device; nothing
    // when the change is not to be made.
    using Confirmation = std::function<std::optional<ConfirmedChange>(const ProfileState &,
                                                                      const DeviceConnection &)>;
    std::optional<ConfirmedChange> confirmApply(const ProfileChange &change,
                                                const ProfileState &state,
                                                const DeviceConnection &connection); // dnsapply.cpp
    // The best server of the run with an IPv4 address that answered, ranked as the best server of
    // the run is; empty when none did.
    QString fastestIpv4Server() const; // dnsapply.cpp
    std::optional<ConfirmedChange> confirmUndo(const QString &device,
                                               const ProfileState &state); // dnsundo.cpp
    // The interface chosen in comboBox_hw; empty, after a box that says so, when there is none.
    QString chosenDevice();
    // True, after the box that asks the user to wait, while an apply or an undo is under way.
    bool refusedWhileUnderWay();
    // True, after a box that says so, when the test an apply was confirmed for has been reset.
    bool testReplaced(int confirmedTest);
    // Finds the chosen interface's profile, reads its DNS, asks `confirm`, changes the profile and
    // shows how that ended; under way from here until the outcome box has been closed.
    void changeProfile(const ProfileChange &change, const Confirmation &confirm);
    // True, after a box that says so, when an apply's test has been replaced: the change ends.
    bool changeStale(const ProfileChange &change);
    // With the profile read: asks the user, has an apply's server checked (checkServer), then
    // writes what was confirmed.
    void confirmChange(const ProfileChange &change, const Confirmation &confirm,
                       const DeviceConnection &connection, const ProfileState &state);
    // The server `server` an apply is to write is asked for a name before anything is written:
    // `next` goes on with how long the answer took, and only once it has answered; otherwise a
    // box says why nothing was changed. A reset cancels it (servercheck.cpp).
    using CheckedHandler = std::function<void(int answerMs)>;
    void checkServer(const ProfileChange &change, const QHostAddress &server,
                     const CheckedHandler &next);
    // Has NetworkUtils write the confirmed change into the profile `uuid`, with one handler for
    // each of its outcomes.
    void writeProfile(const ProfileChange &change, const QString &uuid,
                      const ConfirmedChange &confirmed);
    void showUuidWarning(const FailureMessage::Message &reason = {});
    // Shows `text` in a warning box titled "错误", after which the change under way has ended.
    void endChangeWithError(const QString &text);
    // True, after a box that says so and ends the change, when the device is not NetworkManager's
    // to change.
    bool refusedForManager(const ProfileChange &change, const DeviceConnection &connection);
    // Asks NetworkManager which profile `device` itself runs, and whether it manages the device,
    // and hands that to `done`, with how the lookup ended (a shell that could not start included).
    // `done` runs from the event loop, whatever resets happen meanwhile, and not at all when the
    // window goes first.
    using ProfileHandler
        = std::function<void(const DeviceConnection &connection, const StepEnd &lookup)>;
    void lookUpProfile(const QString &device, const ProfileHandler &done);

    // The notification at the end of a run: notification.cpp
    void sendNotification(const QString &summary, const QString &body);

    // The server list download: listdownload.cpp
    void takeDownloadedList(QNetworkReply *reply, ListReplyGuard *guard);

    static int listTimeLimitMs; // how long a list download may take; tests shorten it
    static int lookupTimeLimitMs; // how long the profile listing may take; tests shorten it
    static constexpr int defaultLookupTimeLimitMs = 30000;
    static int pingTimeLimitMs; // how long one ping may run; tests shorten it
    static constexpr int defaultPingTimeLimitMs = 15000;

    MainWindowForm *ui;
    int pingCount = 0;
    int dnsCount = 0;
    QStringList dnsList;
    QVector<QString> pingResults;
    // What each server's ping gave, by list index as pingResults: the rows and a run's end read it.
    QVector<PingReading> pingReadings;
    QVector<double> avgDelays;
    int nextIndex = 0;
    QString bestDns;
    int bestIndex = 0;
    // Counts the resets, so that a flow that waited can tell whether its test is still the one.
    int testGeneration = 0;
    MultiListView *listView = nullptr;
    QVector<QProcess *> processList;
    QVector<QMetaObject::Connection> connectionList;
    // The current run's connections that can still be live: its own handler of pingFinished and
    // the handler of the ping under way.
    QVector<QMetaObject::Connection> runConnections;
    QList<Dtk::Widget::DSimpleListItem *> listItems;
    bool testing = false;
    // An apply or an undo is under way: from the press that begins it until its outcome box has
    // been closed. A reset leaves it alone.
    bool changeUnderWay = false;
    QString changeDevice; // the interface of the last change handed to networkUtils to write
    QPointer<QProcess> profileLookup; // the last one started; a reset leaves a running one alone
    QPointer<DnsCheck> serverCheck; // the apply's, while it asks; a reset cancels it
    QProgressBar *testProgressBar = nullptr;
    QNetworkAccessManager *networkManager = nullptr;
    QMetaObject::Connection lastConnection;
    NetworkUtils *networkUtils = nullptr;

    friend class MainWindowProbe; // the state tests start from, and what no control shows
    friend class TestConformance; // the bookkeeping and the form the program must keep
};

#endif // MAINWINDOW_H
