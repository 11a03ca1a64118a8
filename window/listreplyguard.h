// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef LISTREPLYGUARD_H
#define LISTREPLYGUARD_H

#include "core/serverlist.h"

#include <QMetaObject>
#include <QObject>

class QNetworkReply;

// Lives as a child of one list reply. Reads the body as a server list as it arrives; ends the reply
// when it runs longer than its time limit or its body grows past the size a list may have, and
// remembers why; holds the window's handler connection for this reply, so that the handler can cut
// exactly its own.
class ListReplyGuard : public QObject
{
    Q_OBJECT

public:
    enum class Refusal { None, TimedOut, TooLarge };
    static constexpr int defaultTimeLimitMs = 15000;
    static constexpr qint64 sizeLimit = qint64(1024) * 1024;

    ListReplyGuard(QNetworkReply *reply, int timeLimitMs);

    // What the body holds, once the reply has finished.
    ServerList::Contents takeList();
    Refusal refusal() const { return why; }
    int timeLimitMs() const { return limitMs; }
    QMetaObject::Connection handler() const { return handlerConnection; }
    void setHandler(const QMetaObject::Connection &connection) { handlerConnection = connection; }

private:
    void readBody();
    void refuse(Refusal reason);

    QNetworkReply *reply;
    ServerList::Reader list;
    qint64 received = 0;
    int limitMs;
    Refusal why = Refusal::None;
    QMetaObject::Connection handlerConnection;
};

#endif // LISTREPLYGUARD_H
