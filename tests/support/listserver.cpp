// SPDX-License-Identifier: GPL-3.0-or-later
#include "listserver.h"

#include <QTcpSocket>
#include <QTimer>

#include <utility>

// Plays a scripted HTTP server within the test's own event loop, so nothing is answered unless
// that loop runs. listen() ties each connection to readRequest(), which records the head and
// passes the next queued answer to send(); that writes one piece per timer and then closes the
// socket or keeps it for answerHanging().
void ListServer::serveThisProcess()
{
    qputenv("VELTRAND_LIST_HOST", "127.0.0.1");
    for (const char *name : { "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY" })
        qunsetenv(name);
}

QByteArray ListServer::head(const QByteArray &status, qint64 length)
{
    QByteArray text = "HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\n";
    if (length >= 0)
        text += "Content-Length: " + QByteArray::number(length) + "\r\n";
    return text + "Connection: close\r\n\r\n";
}

ListServer::Answer ListServer::ok(const QByteArray &body, int pauseMs)
{
    return { { { pauseMs, head("200 OK", body.size()) + body } } };
}

bool ListServer::listen()
{
    connect(&server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, socket,
                    [this, socket] { readRequest(socket); });
        }
    });
    return server.listen(QHostAddress::LocalHost, 8080);
}

void ListServer::readRequest(QTcpSocket *socket)
{
    // Peeking leaves an incomplete head in the buffer until more arrives; the 4 added below takes
    // in the blank line that ends it.
    const int end = socket->peek(socket->bytesAvailable()).indexOf("\r\n\r\n");
    if (end < 0)
        return;
    heads << socket->read(end + 4);
    // One request per connection: whatever the client sends later is not read.
    disconnect(socket, &QTcpSocket::readyRead, socket, nullptr);
    send(socket, answers.isEmpty() ? Answer { {}, true } : answers.takeFirst(), 0);
}

void ListServer::answerHanging(const QByteArray &bytes)
{
    // The list is emptied first, so each connection is served once; a pointer is null when its
    // socket has been deleted.
    for (QTcpSocket *socket : std::exchange(hanging, {})) {
        if (socket) {
            socket->write(bytes);
            socket->disconnectFromHost();
        }
    }
}

void ListServer::send(QTcpSocket *socket, const Answer &answer, int index)
{
    if (index == answer.pieces.size()) {
        if (answer.hang)
            hanging << socket;
        else
            socket->disconnectFromHost();
        return;
    }
    const Piece piece = answer.pieces.at(index);
    // The answer is captured by value because the caller's may be gone when the timer fires. With
    // the socket as context, its deletion cancels the remaining pieces.
    QTimer::singleShot(piece.pauseMs, socket, [this, socket, answer, index, piece] {
        socket->write(piece.bytes);
        send(socket, answer, index + 1);
    });
}
