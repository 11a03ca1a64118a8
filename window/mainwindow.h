// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include "network/childstep.h"
#include "network/stepfailure.h"
#include "window/failuremessage.h"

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

class ListReplyGuard;
class MultiListView;
class NetworkUtils;
class QNetworkAccessManager;
class QNetworkReply;
class QProgressBar;
struct MainWindowForm;

// True once the best server of the last test has been written to a connection; cleared by every
// reset.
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

signals:
    void pingFinished();

private slots:
    void processFinished(int index); // testrun.cpp
    void startTest(); // testrun.cpp
    void setDns(); // dnsapply.cpp
    void on_update_DNS_List_clicked(); // listdownload.cpp
    void replyFinished(QNetworkReply *reply); // listdownload.cpp
    void slotActionInvoked(uint id, QString action); // notification.cpp

private:
    // The window, its pages and the interface chooser: mainwindow.cpp
    void initView();
    void loadInterfaces();
    void initAccessibility(); // accessiblenames.cpp

    // The test run, one ping after the other: testrun.cpp
    void resetTest();
    void runPing(QStringList command, int index);
    void runNextPing(QStringList command);
    void finishTest();
    void abortTest();
    void disconnectRecorded();
    void parsePingOutput(int index);

    // The result list's rows: resultlist.cpp
    void refreshList();
    void colorBestItem(bool useColor, const QColor &color);
    void setItemResult(int index, const QString &text);

    // Applying the best server: dnsapply.cpp. Undo, the profile's DNS back to automatic, from
    // the title-bar menu: dnsrestore.cpp.
    bool testReplaced(int confirmedTest); // true, after a box that says so, for a reset test
    void addRestoreEntry();
    void restoreAutoDns();

    // What the apply and the undo share once confirmed: profilechange.cpp, profilelookup.cpp
    struct ProfileChange
    {
        ChildStep::Purpose purpose;
        QString device;
        QHostAddress server; // an apply's: the server the user confirmed
        int confirmedTest = 0; // an apply's: the test that server is the best of
    };
    // The interface chosen in comboBox_hw; empty, after a box that says so, when there is none.
    QString chosenDevice();
    // True, after the box that asks the user to wait, while an apply or an undo is under way.
    bool refusedWhileUnderWay();
    // Finds the chosen interface's profile, changes it and shows how that ended; under way until
    // the outcome box has been closed.
    void changeProfile(const ProfileChange &change);
    // Hands the profile `uuid` to NetworkUtils, with one handler for each of its outcomes.
    void reconfigure(const ProfileChange &change, const QString &uuid);
    void showUuidWarning(const FailureMessage::Message &reason = {});
    // Finds the UUID of the profile active on `device` and hands it to `done`, with how the
    // listing ended; an empty UUID when there is none. `done` runs from the event loop, whatever
    // resets happen meanwhile, and not at all when the window goes first. When the shell cannot
    // be started, the apply or undo that asked ends there, with a debug line only.
    using ProfileHandler = std::function<void(const QString &uuid, const StepFailure &listing)>;
    void lookUpProfile(const QString &device, ChildStep::Purpose purpose,
                       const ProfileHandler &done);

    // The notification at the end of a run: notification.cpp
    void sendNotification(const QString &summary, const QString &body);

    // The server list download: listdownload.cpp
    void takeDownloadedList(QNetworkReply *reply, ListReplyGuard *guard);

    static int listTimeLimitMs; // how long a list download may take; tests shorten it
    static int lookupTimeLimitMs; // how long the profile listing may take; tests shorten it
    static constexpr int defaultLookupTimeLimitMs = 30000;
    static int pingTimeLimitMs; // how long one ping may run; tests shorten it

    MainWindowForm *ui;
    int pingCount = 0;
    int dnsCount = 0;
    QStringList dnsList;
    QVector<QString> pingResults;
    QVector<double> avgDelays;
    int nextIndex = 0;
    QString bestDns;
    int bestIndex = 0;
    // Counts the resets, so that a flow that waited can tell whether its test is still the one.
    int testGeneration = 0;
    MultiListView *listView = nullptr;
    QVector<QProcess *> processList;
    QVector<QMetaObject::Connection> connectionList;
    QVector<QMetaObject::Connection> runConnections; // the current run's part of connectionList
    QList<Dtk::Widget::DSimpleListItem *> listItems;
    bool testing = false;
    // An apply or an undo is under way: from the confirmation's Yes until its outcome box has
    // been closed. A reset leaves it alone.
    bool changeUnderWay = false;
    QPointer<QProcess> profileLookup; // the last one started; a reset leaves a running one alone
    QProgressBar *testProgressBar = nullptr;
    QNetworkAccessManager *networkManager = nullptr;
    QMetaObject::Connection lastConnection;
    NetworkUtils *networkUtils = nullptr;

    friend class MainWindowProbe; // the state tests start from, and what no control shows
    friend class TestConformance; // the bookkeeping and the form the program must keep
};

#endif // MAINWINDOW_H
