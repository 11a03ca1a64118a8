// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/listreplyguard.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

ListReplyGuard::ListReplyGuard(QNetworkReply *reply, int timeLimitMs)
    : QObject(reply)
    , reply(reply)
    , limitMs(timeLimitMs)
{
    // With the buffer capped just above the limit, the transfer stalls there instead of filling
    // memory, and the next check refuses it.
    reply->setReadBufferSize(sizeLimit + 1);
    connect(reply, &QNetworkReply::readyRead, this, &ListReplyGuard::checkSize);
    QTimer::singleShot(limitMs, this, [this] { refuse(Refusal::TimedOut); });
}

void ListReplyGuard::checkSize()
{
    const qint64 declared = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    if (declared > sizeLimit || reply->bytesAvailable() > sizeLimit)
        refuse(Refusal::TooLarge);
}

void ListReplyGuard::refuse(Refusal reason)
{
    if (reply->isFinished())
        return;
    why = reason;
    reply->abort(); // emits finished, which runs the window's handler
}
