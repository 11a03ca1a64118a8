// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef DNSRESPONDER_H
#define DNSRESPONDER_H

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QUdpSocket>

// A name server of the test's own on a loopback address, for as long as it lives. It answers
// every query as it is told: the query itself sent back as a response with a response code, or
// with another id, or not at all. It knows nothing of names; it keeps every query it received.
class DnsResponder : public QObject
{
public:
    enum class Answer { NoError, NxDomain, ServFail, Refused, WrongId, Silence };

    explicit DnsResponder(Answer answer = Answer::NoError);

    // On `port` of `address`; 0: a free port, which port() tells.
    bool listen(const QHostAddress &address, quint16 port = 0);
    quint16 port() const { return socket.localPort(); }
    const QList<QByteArray> &queries() const { return received; }

private:
    void answerQueries();

    QUdpSocket socket;
    Answer answer;
    QList<QByteArray> received;
};

#endif // DNSRESPONDER_H
