// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/dnsmessage.h"

#include <QtEndian>

#include <iterator>

namespace DnsMessage {
namespace {
constexpr int headerSize = 12;
constexpr int maxNameSize = 255;
constexpr int typeAndClassSize = 4;

quint16 wordAt(const QByteArray &message, int offset)
{
    return qFromBigEndian<quint16>(message.constData() + offset);
}

void appendWord(QByteArray &message, quint16 word)
{
    message.append(char(word >> 8)).append(char(word & 0xff));
}

// The question that begins at `offset`, or nothing where it does not end within the message or
// its name is not a plain sequence of labels. A compression pointer cannot stand in the first
// question: there is no earlier name to point to.
QByteArray questionAt(const QByteArray &message, int offset)
{
    int end = offset;
    while (end < message.size()) {
        const int label = quint8(message.at(end));
        if (label == 0)
            break;
        if (label > 63)
            return {};
        end += 1 + label;
        if (end - offset >= maxNameSize)
            return {};
    }
    if (end >= message.size())
        return {};
    end += 1 + typeAndClassSize;
    if (end > message.size())
        return {};
    return message.mid(offset, end - offset);
}
} // namespace

QByteArray rootNsQuery(quint16 id)
{
    QByteArray query;
    appendWord(query, id);
    appendWord(query, 0x0100); // a standard query, recursion desired
    appendWord(query, 1); // one question
    appendWord(query, 0); // no answers,
    appendWord(query, 0); // authorities
    appendWord(query, 0); // or additional records
    query.append('\0'); // the root's name
    appendWord(query, 2); // type NS
    appendWord(query, 1); // class IN
    return query;
}

std::optional<Header> readHeader(const QByteArray &message)
{
    if (message.size() < headerSize)
        return std::nullopt;
    Header header;
    header.id = wordAt(message, 0);
    header.isResponse = quint8(message.at(2)) & 0x80;
    header.rcode = quint8(message.at(3)) & 0x0f;
    header.questionCount = wordAt(message, 4);
    if (header.questionCount > 0)
        header.question = questionAt(message, headerSize);
    return header;
}

int answerCode(const QByteArray &reply, const QByteArray &query)
{
    const std::optional<Header> asked = readHeader(query);
    const std::optional<Header> answer = readHeader(reply);
    if (!asked || !answer || !answer->isResponse || answer->id != asked->id
        || answer->questionCount != 1 || answer->question.isEmpty()
        || answer->question != asked->question)
        return -1;
    return answer->rcode;
}

QString rcodeName(int rcode)
{
    static const char *const names[]
        = { "NOERROR",  "FORMERR", "SERVFAIL", "NXDOMAIN", "NOTIMP", "REFUSED",
            "YXDOMAIN", "YXRRSET", "NXRRSET",  "NOTAUTH",  "NOTZONE" };
    if (rcode >= 0 && rcode < int(std::size(names)))
        return QLatin1String(names[rcode]);
    return QStringLiteral("RCODE %1").arg(rcode);
}
} // namespace DnsMessage
