// SPDX-License-Identifier: GPL-3.0-or-later
#include "dnsresponder.h"

#include <QNetworkDatagram>

DnsResponder::DnsResponder(Answer answer)
    : answer(answer)
{
    connect(&socket, &QIODevice::readyRead, this, &DnsResponder::answerQueries);
}

bool DnsResponder::listen(const QHostAddress &address, quint16 port)
{
    return socket.bind(address, port);
}

void DnsResponder::answerQueries()
{
    while (socket.hasPendingDatagrams()) {
        const QNetworkDatagram query = socket.receiveDatagram();
        received << query.data();
        constexpr int headerSize = 12;
        if (answer == Answer::Silence || query.data().size() < headerSize)
            continue;
        // The header's third and fourth bytes: QR set, the opcode and RD kept, then RA set and
        // the response code.
        QByteArray reply = query.data();
        int rcode = 0;
        switch (answer) {
        case Answer::NxDomain:
            rcode = 3;
            break;
        case Answer::ServFail:
            rcode = 2;
            break;
        case Answer::Refused:
            rcode = 5;
            break;
        default:
            break;
        }
        reply[2] = char(quint8(reply.at(2)) | 0x80);
        reply[3] = char(0x80 | rcode);
        if (answer == Answer::WrongId)
            reply[1] = char(reply.at(1) ^ 0x01);
        // Deliberate: not makeReply(), whose datagram to an IPv4 loopback sender goes astray.
        socket.writeDatagram(reply, query.senderAddress(), quint16(query.senderPort()));
    }
}
