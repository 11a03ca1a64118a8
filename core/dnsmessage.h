// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef DNSMESSAGE_H
#define DNSMESSAGE_H

#include <QByteArray>
#include <QString>

#include <optional>

// The little of the DNS wire format (RFC 1035) that asking a server whether it answers needs: a
// query, and the header and question of what comes back.
namespace DnsMessage {
// The header of a message and its first question.
struct Header
{
    quint16 id = 0;
    bool isResponse = false; // the QR bit
    int rcode = 0; // the response code, 0 to 15
    int questionCount = 0;
    // The first question as it stands on the wire, its name, type and class; empty where the
    // message holds none or it is cut short or malformed.
    QByteArray question;
};

// A query with the id `id`, recursion desired, for the name servers of the root (". IN NS"): a
// name that every server knows, whose answer does not matter.
QByteArray rootNsQuery(quint16 id);
// The header of `message`; nothing when it is shorter than a header.
std::optional<Header> readHeader(const QByteArray &message);
// The response code of `reply` where it answers `query`: a response with the query's id and, as
// its only question, the query's own; -1 for anything else, which is not the answer.
int answerCode(const QByteArray &reply, const QByteArray &query);
// The name of a response code, "NOERROR", "SERVFAIL"; "RCODE 12" for one without a name.
QString rcodeName(int rcode);
} // namespace DnsMessage

#endif // DNSMESSAGE_H
