// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef LISTSERVER_H
#define LISTSERVER_H

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>

class QTcpSocket;

// A list server on 127.0.0.1:8080 for as long as it lives. Each request is answered with the next
// queued answer: its pieces of raw bytes, each sent after its pause, then the connection is closed
// (or left open without another word). A request with no answer queued is never answered.
class ListServer : public QObject
{
public:
    struct Piece
    {
        int pauseMs;
        QByteArray bytes;
    };
    struct Answer
    {
        QList<Piece> pieces;
        bool hang = false;
    };

    // Points the program's list host at 127.0.0.1 and keeps proxies out of the way, so that every
    // request of this process reaches the server there; a test's initTestCase calls it.
    static void serveThisProcess();

    // A status line and headers; a negative length sends no Content-Length.
    static QByteArray head(const QByteArray &status, qint64 length);
    // "200 OK" with the whole body at once, after `pauseMs`.
    static Answer ok(const QByteArray &body, int pauseMs = 0);

    bool listen();
    void enqueue(const Answer &answer) { answers << answer; }
    // Sends `bytes` on every connection whose answer hangs, then closes it.
    void answerHanging(const QByteArray &bytes);

    // The head (request line and headers) of every request, oldest first.
    QList<QByteArray> requests() const { return heads; }

private:
    void readRequest(QTcpSocket *socket);
    void send(QTcpSocket *socket, const Answer &answer, int index);

    QTcpServer server;
    QList<Answer> answers;
    QList<QByteArray> heads;
    QList<QPointer<QTcpSocket>> hanging;
};

#endif // LISTSERVER_H
