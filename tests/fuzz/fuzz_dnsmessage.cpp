// SPDX-License-Identifier: GPL-3.0-or-later
// DnsMessage::readHeader and DnsMessage::answerCode on any datagram. A header comes from 12 bytes
// on; a question read is a plain name of at most 255 bytes, then its type and class, standing
// right after the header; only a response with the id and the question of the query it is read
// against has an answer code, its header's own.
#include "core/dnsmessage.h"
#include "require.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace {
QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

// A name as labels, each of at most 63 bytes, ending in the root's empty label.
bool plainName(const QByteArray &question)
{
    int at = 0;
    while (at < question.size() && question.at(at) != 0) {
        if (quint8(question.at(at)) > 63)
            return false;
        at += 1 + quint8(question.at(at));
    }
    return at < question.size() && at + 1 <= 255 && at + 1 + 4 == question.size();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray message(reinterpret_cast<const char *>(data), int(size));
    const std::optional<DnsMessage::Header> header = DnsMessage::readHeader(message);
    require(header.has_value() == (message.size() >= 12), "a header from 12 bytes on",
            hex(message));
    if (!header)
        return 0;
    require(header->rcode >= 0 && header->rcode <= 15, "a four-bit response code",
            QString::number(header->rcode));
    if (!header->question.isEmpty()) {
        require(header->questionCount > 0, "a question only where the header counts one",
                hex(header->question));
        require(message.mid(12, header->question.size()) == header->question,
                "the question as it stands after the header", hex(header->question));
        require(plainName(header->question), "a plain name, its type and class",
                hex(header->question));
    }

    // Read as the answer to the query its own id would ask.
    const quint16 id = quint16((quint8(message.at(0)) << 8) | quint8(message.at(1)));
    const QByteArray query = DnsMessage::rootNsQuery(id);
    const int code = DnsMessage::answerCode(message, query);
    require(code == -1 || code == header->rcode, "the header's own response code",
            QString::number(code));
    if (code >= 0)
        require(header->isResponse && header->questionCount == 1
                    && header->question == query.mid(12),
                "a response with the query's one question", hex(message));
    return 0;
}
