// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef MAINWINDOWPROBE_H
#define MAINWINDOWPROBE_H

#include "list/multilistview.h"
#include "network/networkutils.h"
#include "window/listreplyguard.h"
#include "window/mainwindow.h"
#include "window/mainwindowform.h"
#include "window/pingprocessguard.h"

#include <QNetworkAccessManager>
#include <QProcess>
#include <QProgressBar>
#include <QStackedWidget>

// What the tests may do to the window beyond what a user does, and the little of its state that
// no control shows. Everything else a test reads from what a user sees (Controls, the rows of
// testruns.h, the boxes, the fake programs' calls); the bookkeeping the program must keep is
// tst_conformance's.
class MainWindowProbe
{
public:
    explicit MainWindowProbe(MainWindow &window)
        : w(window)
    {
    }

    // Where the flows stand.
    bool testing() const { return w.testing; }
    // Counts the resets: a new test begins with every one.
    int testGeneration() const { return w.testGeneration; }
    bool changeUnderWay() const { return w.changeUnderWay; }
    // The instance that changes profiles for the current test; every reset replaces it.
    NetworkUtils *networkUtils() const { return w.networkUtils; }

    // The state a test starts from.
    // `list` in place of the servers, each row waiting for its test.
    void setDnsList(const QStringList &list)
    {
        w.dnsList = list;
        w.dnsCount = list.size();
        w.processList.fill(nullptr, w.dnsCount);
        w.testProgressBar->setMaximum(w.dnsCount * w.pingCount);
        w.refreshList();
    }
    void setTesting(bool value) { w.testing = value; }
    // The state a finished run leaves: `summary` for the best server `dns`.
    void setFinishedRun(const QString &dns, const QString &summary)
    {
        w.pingResults = { summary };
        w.bestIndex = 0;
        w.bestDns = dns;
    }
    // Row `row` shows `summary`, as when its ping has ended.
    void showResult(int row, const QString &summary) { w.setItemResult(row, summary); }
    // Row `row` is the best one, in the colour a finished run gives it.
    void markBest(int row)
    {
        w.bestIndex = row;
        w.colorBestItem(true, Qt::red);
    }
    void resetTest() { w.resetTest(); }

    static void setListTimeLimit(int ms) { MainWindow::listTimeLimitMs = ms; }
    static void setLookupTimeLimit(int ms) { MainWindow::lookupTimeLimitMs = ms; }
    static void setNmcliStepTimeLimit(int ms) { NetworkUtils::stepTimeLimitMs = ms; }
    static void setPingTimeLimit(int ms) { MainWindow::pingTimeLimitMs = ms; }
    // Every time limit back to what the program runs with: a test's cleanup() calls it, so a
    // failed check cannot leave a shortened limit to the tests after it.
    static void restoreTimeLimits()
    {
        MainWindow::listTimeLimitMs = ListReplyGuard::defaultTimeLimitMs;
        MainWindow::lookupTimeLimitMs = MainWindow::defaultLookupTimeLimitMs;
        MainWindow::pingTimeLimitMs = PingProcessGuard::defaultTimeLimitMs;
        NetworkUtils::stepTimeLimitMs = NetworkUtils::defaultStepTimeLimitMs;
    }

    // GOING: read by tests not yet moved to Controls, the rows and tst_conformance; use none of
    // them in new code.
    MainWindowForm *ui() const { return w.ui; }
    int pingCount() const { return w.pingCount; }
    int dnsCount() const { return w.dnsCount; }
    QStringList dnsList() const { return w.dnsList; }
    QVector<QString> pingResults() const { return w.pingResults; }
    QVector<double> avgDelays() const { return w.avgDelays; }
    int nextIndex() const { return w.nextIndex; }
    QString bestDns() const { return w.bestDns; }
    int bestIndex() const { return w.bestIndex; }
    MultiListView *listView() const { return w.listView; }
    QVector<QProcess *> processList() const { return w.processList; }
    QVector<QMetaObject::Connection> connectionList() const { return w.connectionList; }
    QList<Dtk::Widget::DSimpleListItem *> listItems() const { return w.listItems; }
    QList<Dtk::Widget::DSimpleListItem *> &listItemsRef() { return w.listItems; }
    QProgressBar *testProgressBar() const { return w.testProgressBar; }
    QNetworkAccessManager *networkManager() const { return w.networkManager; }
    QMetaObject::Connection lastConnection() const { return w.lastConnection; }
    void setBestIndex(int index) { w.bestIndex = index; }
    void setItemResult(int index, const QString &text) { w.setItemResult(index, text); }
    void colorBestItem(bool useColor, const QColor &color) { w.colorBestItem(useColor, color); }
    void refreshList() { w.refreshList(); }
    void startTest() { w.startTest(); }

private:
    MainWindow &w;
};

#endif // MAINWINDOWPROBE_H
