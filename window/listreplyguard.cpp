// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/listreplyguard.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {
// The most of the body that Qt holds for the guard to read at a time.
constexpr qint64 readPieceBytes = qint64(64) * 1024;
} // namespace

ListReplyGuard::ListReplyGuard(QNetworkReply *reply, int timeLimitMs)
    : QObject(reply)
    , reply(reply)
    , limitMs(timeLimitMs)
{
    // Qt reads no further than its capped buffer until the buffer is read, so the body is taken
    // out as it arrives: a body left in the buffer would stall below the cap, and a list too large
    // would then be waited out to the time limit. A small cap hands a long body over in pieces,
    // each read in a pass of the event loop of its own: a megabyte arriving at once is not all
    // read in the pass that takes the list.
    reply->setReadBufferSize(readPieceBytes);
    connect(reply, &QNetworkReply::readyRead, this, &ListReplyGuard::readBody);
    QTimer::singleShot(limitMs, this, [this] { refuse(Refusal::TimedOut); });
}

ServerList::Contents ListReplyGuard::takeList()
{
    list.add(reply->readAll());
    return list.finish();
}

void ListReplyGuard::readBody()
{
    if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > sizeLimit) {
        refuse(Refusal::TooLarge);
        return;
    }
    // Read as it comes: a long list read at its end would hold the window.
    const QByteArray piece = reply->readAll();
    received += piece.size();
    if (received > sizeLimit) {
        refuse(Refusal::TooLarge);
        return;
    }
    list.add(piece);
}

void ListReplyGuard::refuse(Refusal reason)
{
    if (reply->isFinished())
        return;
    why = reason;
    reply->abort(); // emits finished, which runs the window's handler
}
