// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef MAINWINDOWPROBE_H
#define MAINWINDOWPROBE_H

#include "network/dnscheck.h"
#include "network/networkutils.h"
#include "testruns.h"
#include "window/listreplyguard.h"
#include "window/mainwindow.h"

#include <QProgressBar>
#include <QTest>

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
    // `list` in place of the servers, taken as a downloaded list is: each row waits for its test.
    void setDnsList(const QStringList &list) { w.takeServerList(list); }
    void setTesting(bool value) { w.testing = value; }
    // The state a finished run leaves: `summary` for the best server `dns`.
    void setFinishedRun(const QString &dns, const QString &summary)
    {
        const PingReading reading = PingReading::fromOutput(pingOutput(summary));
        w.pingReadings = { reading };
        w.pingResults = { reading.summary };
        w.bestIndex = 0;
        w.bestDns = dns;
    }
    // The state a finished run of `servers` leaves, each with its summary and, where `replies`
    // gives it, the number of its three echo requests answered; the first is the best.
    void setFinishedRun(const QStringList &servers, const QStringList &summaries,
                        const QList<int> &replies = {})
    {
        w.takeServerList(servers);
        w.pingReadings.clear();
        w.pingResults.clear();
        for (int i = 0; i < summaries.size(); ++i) {
            w.pingReadings << PingReading::fromOutput(
                pingOutput(summaries.at(i), replies.value(i, 3)));
            w.pingResults << w.pingReadings.constLast().summary;
        }
        w.bestIndex = 0;
        w.bestDns = servers.value(0);
    }
    // Row `row` shows what a ping with the reply times `summary` gives, `replies` of three echo
    // requests answered, as when its ping has ended.
    void showResult(int row, const QString &summary, int replies = 3)
    {
        w.showReading(row, PingReading::fromOutput(pingOutput(summary, replies)));
    }
    // Row `row` is the best one, as a finished run marks it.
    void markBest(int row)
    {
        w.bestIndex = row;
        w.markBestItem();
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
        MainWindow::pingTimeLimitMs = MainWindow::defaultPingTimeLimitMs;
        NetworkUtils::stepTimeLimitMs = NetworkUtils::defaultStepTimeLimitMs;
    }

    // The apply's check of its server would send a DNS query to that server: in every program
    // built with the tests' support a stand-in answers each check in its place from the start
    // (servercheckstandin.cpp), so that no test can ask a public server. It sends nothing and
    // answers NOERROR after 5 ms.
    static void standInForServerChecks()
    {
        DnsCheck::port = 53;
        DnsCheck::standIn = [](const QHostAddress &) -> std::optional<DnsCheckEnd> {
            return DnsCheckEnd::answer(0, 5);
        };
    }
    // The check's own tests: the real check, asking each server on `port`, where a responder of
    // the test's own listens. Only a loopback address may be asked: a check of any other fails
    // the test and sends nothing.
    static void askLoopbackServers(quint16 port)
    {
        DnsCheck::port = port;
        DnsCheck::standIn = [](const QHostAddress &server) -> std::optional<DnsCheckEnd> {
            if (server.isLoopback())
                return std::nullopt;
            const QString refusal = QStringLiteral("a test asked the DNS check to query %1, "
                                                   "which is not a loopback address")
                                        .arg(server.toString());
            QTest::qFail(qPrintable(refusal), __FILE__, __LINE__);
            DnsCheckEnd end;
            end.kind = DnsCheckEnd::Kind::Unreachable;
            end.errorString = refusal;
            return end;
        };
    }

private:
    MainWindow &w;
};

#endif // MAINWINDOWPROBE_H
