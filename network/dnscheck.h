// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef DNSCHECK_H
#define DNSCHECK_H

#include "core/dnscheckend.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QTimer>
#include <QUdpSocket>

#include <optional>

// Asks one DNS server, once, whether it answers name lookups: a query over UDP to its port 53,
// sent again once half the time limit has passed without an answer. Only an answer to that
// query counts, with its id and its question. finished() tells how it ended, once, from the
// event loop; a check deleted before then tells nothing.
class DnsCheck : public QObject
{
    Q_OBJECT

public:
    static constexpr int timeLimitMs = 2000;

    explicit DnsCheck(QObject *parent);

    void start(const QHostAddress &address);
    // Stops asking; finished() tells Cancelled, unless the check had ended already.
    void cancel();

signals:
    void finished(const DnsCheckEnd &end);

private:
    // Where tests stand in for the network (MainWindowProbe): given one, a check first asks it
    // for its end, and sends nothing when it gives one; that end comes once its elapsedMs has
    // passed.
    using StandIn = std::optional<DnsCheckEnd> (*)(const QHostAddress &server);
    static StandIn standIn;
    static quint16 port; // 53; tests ask a responder of their own on another
    friend class MainWindowProbe;

    void send();
    void readAnswers();
    void socketFailed(QAbstractSocket::SocketError error);
    void finish(DnsCheckEnd end);
    int elapsedMs() const;

    QUdpSocket socket;
    QTimer retry;
    QTimer limit;
    QElapsedTimer clock;
    QByteArray query;
    QString server;
    DnsCheckEnd atLimit; // what the end of the wait tells
    bool done = false;
};

#endif // DNSCHECK_H
