// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef DNSCHECKEND_H
#define DNSCHECKEND_H

#include <QMetaType>
#include <QString>

// How asking one DNS server for a name ended: whether it answers name lookups, and if not, why.
struct DnsCheckEnd
{
    enum class Kind {
        Answered, // NOERROR or NXDOMAIN: it serves names, whether or not the name exists
        Refused, // REFUSED
        Failed, // any other response code, SERVFAIL say
        Silent, // no answer within the time limit
        PortClosed, // nothing listens on its DNS port
        Unreachable, // the query could not be sent or was turned back on its way
        Cancelled, // given up before it ended
    };

    QString server;
    Kind kind = Kind::Silent;
    int rcode = -1; // of an answer: Answered, Refused, Failed
    int elapsedMs = 0; // from the first query to the answer, or to the end of the wait
    int timeLimitMs = 0;
    QString errorString; // the system's words, for Unreachable

    bool answered() const { return kind == Kind::Answered; }

    // The end of an answer with the response code `rcode`.
    static DnsCheckEnd answer(int rcode, int elapsedMs);
};

Q_DECLARE_METATYPE(DnsCheckEnd)

#endif // DNSCHECKEND_H
