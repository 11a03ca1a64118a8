// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/dnscheck.h"

#include "core/dnsmessage.h"

#include <QNetworkDatagram>
#include <QNetworkProxy>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>

DnsCheck::StandIn DnsCheck::standIn = nullptr;
quint16 DnsCheck::port = 53;

DnsCheck::DnsCheck(QObject *parent)
    : QObject(parent)
{
    // Exactly that server, never through a proxy of the session.
    socket.setProxy(QNetworkProxy::NoProxy);
    retry.setSingleShot(true);
    limit.setSingleShot(true);
    // The box names the limit: a coarse timer could end the wait a twentieth early.
    limit.setTimerType(Qt::PreciseTimer);
    connect(&retry, &QTimer::timeout, this, &DnsCheck::send);
    connect(&limit, &QTimer::timeout, this, [this] { finish(atLimit); });
    connect(&socket, &QIODevice::readyRead, this, &DnsCheck::readAnswers);
    connect(&socket, &QAbstractSocket::errorOccurred, this, &DnsCheck::socketFailed);
}

void DnsCheck::start(const QHostAddress &address)
{
    server = address.toString();
    clock.start();
    if (standIn) {
        if (const std::optional<DnsCheckEnd> given = standIn(address)) {
            atLimit = *given;
            limit.start(given->elapsedMs);
            return;
        }
    }
    atLimit.kind = DnsCheckEnd::Kind::Silent;
    atLimit.elapsedMs = timeLimitMs;
    query = DnsMessage::rootNsQuery(quint16(QRandomGenerator::global()->bounded(0x10000)));
    // Connected, so that the ICMP error of a closed port reaches this socket at once. For UDP
    // the connection is made at once; a failure has been told by the time it returns.
    socket.connectToHost(address, port);
    if (done)
        return;
    retry.start(timeLimitMs / 2);
    limit.start(timeLimitMs);
    send();
}

void DnsCheck::cancel()
{
    DnsCheckEnd end;
    end.kind = DnsCheckEnd::Kind::Cancelled;
    end.elapsedMs = elapsedMs();
    finish(end);
}

void DnsCheck::send()
{
    if (!done && socket.write(query) != query.size())
        socketFailed(socket.error());
}

void DnsCheck::readAnswers()
{
    // Qt tells nothing of the error an ICMP message leaves on a connected UDP socket (port
    // unreachable, host unreachable): it waits there, and readyRead comes without a datagram.
    // Reading the datagrams would clear it.
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_ERROR, &error, &size) == 0
        && error != 0) {
        DnsCheckEnd end;
        end.kind = error == ECONNREFUSED ? DnsCheckEnd::Kind::PortClosed
                                         : DnsCheckEnd::Kind::Unreachable;
        end.errorString = QString::fromLocal8Bit(std::strerror(error));
        end.elapsedMs = elapsedMs();
        finish(end);
        return;
    }
    while (!done && socket.hasPendingDatagrams()) {
        const int rcode = DnsMessage::answerCode(socket.receiveDatagram().data(), query);
        if (rcode >= 0)
            finish(DnsCheckEnd::answer(rcode, elapsedMs()));
    }
}

void DnsCheck::socketFailed(QAbstractSocket::SocketError error)
{
    DnsCheckEnd end;
    end.kind = error == QAbstractSocket::ConnectionRefusedError ? DnsCheckEnd::Kind::PortClosed
                                                                : DnsCheckEnd::Kind::Unreachable;
    end.errorString = socket.errorString();
    end.elapsedMs = elapsedMs();
    finish(end);
}

void DnsCheck::finish(DnsCheckEnd end)
{
    if (done)
        return;
    done = true;
    retry.stop();
    limit.stop();
    socket.abort();
    end.server = server;
    end.timeLimitMs = timeLimitMs;
    // From the event loop: the window answers with a modal box, and may delete this check.
    QMetaObject::invokeMethod(
        this, [this, end] { emit finished(end); }, Qt::QueuedConnection);
}

int DnsCheck::elapsedMs() const
{
    // Rounded up: an answer on the local network comes within a millisecond, and never in none.
    return clock.isValid() ? int((clock.nsecsElapsed() + 999999) / 1000000) : 0;
}
