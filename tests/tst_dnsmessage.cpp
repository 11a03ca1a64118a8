// SPDX-License-Identifier: GPL-3.0-or-later
// The DNS query that asks a server whether it answers, and what of a datagram counts as its
// answer: the bytes on the wire, written out here by hand.
#include "core/dnscheckend.h"
#include "core/dnsmessage.h"

#include <QTest>

class TestDnsMessage : public QObject
{
    Q_OBJECT

private slots:
    void rootNsQuery();
    void answerCode_data();
    void answerCode();
    void readHeader_data();
    void readHeader();
    void answerKind_data();
    void answerKind();
};

namespace {
// ". IN NS", as the query asks it.
const QByteArray rootQuestion = QByteArray::fromHex("00 0002 0001");

// A header, as hexadecimal digits with blanks between the fields: id, flags, and the counts of
// questions, answers, authorities and additional records.
QByteArray header(const char *id, const char *flags, const char *counts)
{
    return QByteArray::fromHex(QByteArray(id) + flags + counts);
}

// A response to the query with id 0x1234 for the root's NS: QR, RD and RA set, `rcode`.
QByteArray response(int rcode, const QByteArray &question = rootQuestion)
{
    return QByteArray::fromHex("123481") + char(0x80 | rcode)
        + QByteArray::fromHex("0001000000000000") + question;
}
} // namespace

Q_DECLARE_METATYPE(DnsCheckEnd::Kind)

void TestDnsMessage::rootNsQuery()
{
    QCOMPARE(DnsMessage::rootNsQuery(0x1234).toHex(),
             QByteArray("1234010000010000000000000000020001"));
    QCOMPARE(DnsMessage::rootNsQuery(0xfedc).left(2), QByteArray::fromHex("fedc"));
}

void TestDnsMessage::answerCode_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("code"); // -1: not the answer to the query

    // The id 0x1234, then flags and counts; the question follows. Blanks only part the fields.
    const auto message = [](const char *flagsAndCounts, const QByteArray &question) {
        return QByteArray::fromHex(QByteArray("1234") + flagsAndCounts) + question;
    };
    QTest::newRow("NOERROR") << response(0) << 0;
    QTest::newRow("NXDOMAIN") << response(3) << 3;
    QTest::newRow("SERVFAIL") << response(2) << 2;
    QTest::newRow("REFUSED") << response(5) << 5;
    QTest::newRow("with records after the question")
        << message("8180 0001000d00000000", rootQuestion + QByteArray(200, 'x')) << 0;
    QTest::newRow("truncated (TC set)") << message("8380 0001000000000000", rootQuestion) << 0;
    QTest::newRow("another id") << QByteArray::fromHex("1235") + response(0).mid(2) << -1;
    QTest::newRow("the query itself") << DnsMessage::rootNsQuery(0x1234) << -1;
    QTest::newRow("another type") << response(0, QByteArray::fromHex("00 0001 0001")) << -1;
    QTest::newRow("another name") << response(0,
                                              QByteArray::fromHex("076578616d706c6500 0002 0001"))
                                  << -1;
    // A server that cannot read a query may answer FORMERR without the question.
    QTest::newRow("no question") << message("8181 0000000000000000", QByteArray()) << -1;
    QTest::newRow("two questions")
        << message("8180 0002000000000000", rootQuestion + rootQuestion) << -1;
    QTest::newRow("question cut short") << response(0).chopped(1) << -1;
    QTest::newRow("question a pointer") << response(0, QByteArray::fromHex("c00c 0002 0001")) << -1;
    QTest::newRow("header cut short") << response(0).left(11) << -1;
    QTest::newRow("nothing") << QByteArray() << -1;
}

void TestDnsMessage::answerCode()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, code);

    QCOMPARE(DnsMessage::answerCode(reply, DnsMessage::rootNsQuery(0x1234)), code);
}

void TestDnsMessage::readHeader_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<bool>("read");
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("isResponse");
    QTest::addColumn<int>("rcode");
    QTest::addColumn<int>("questionCount");
    QTest::addColumn<QByteArray>("question");

    const QByteArray exampleA = QByteArray::fromHex("076578616d706c6503636f6d00 0001 0001");
    QTest::newRow("a query") << DnsMessage::rootNsQuery(0xbeef) << true << 0xbeef << false << 0 << 1
                             << rootQuestion;
    QTest::newRow("a response with a longer name")
        << header("0001", "8583", "0001000000010000") + exampleA << true << 1 << true << 3 << 1
        << exampleA;
    // The extended RCODE of EDNS lives elsewhere: only the header's four bits count.
    QTest::newRow("every flag set") << header("ffff", "ffff", "0001000000000000") + rootQuestion
                                    << true << 0xffff << true << 15 << 1 << rootQuestion;
    QTest::newRow("a label longer than 63") << header("0001", "8180", "0001000000000000")
            + QByteArray::fromHex("40") + QByteArray(64, 'a') + QByteArray::fromHex("00 0001 0001")
                                            << true << 1 << true << 0 << 1 << QByteArray();
    // 255 bytes, the end's zero included, is the longest name there is.
    QByteArray longest;
    for (int i = 0; i < 3; ++i)
        longest += char(63) + QByteArray(63, 'a');
    longest += char(61) + QByteArray(61, 'a') + '\0';
    const QByteArray typeAndClass = QByteArray::fromHex("0001 0001");
    const QByteArray responseHeader = header("0001", "8180", "0001000000000000");
    QTest::newRow("a name of 255 bytes") << responseHeader + longest + typeAndClass << true << 1
                                         << true << 0 << 1 << longest + typeAndClass;
    QTest::newRow("a name longer than 255") << responseHeader + "\1a" + longest + typeAndClass
                                            << true << 1 << true << 0 << 1 << QByteArray();
    QTest::newRow("a name without its end")
        << header("0001", "8180", "0001000000000000") + QByteArray::fromHex("03616263") << true << 1
        << true << 0 << 1 << QByteArray();
    QTest::newRow("a header alone") << header("0002", "8180", "0000000000000000") << true << 2
                                    << true << 0 << 0 << QByteArray();
    QTest::newRow("eleven bytes") << header("0002", "8180", "00000000000000").left(11) << false << 0
                                  << false << 0 << 0 << QByteArray();
}

void TestDnsMessage::readHeader()
{
    QFETCH(QByteArray, message);
    QFETCH(bool, read);
    QFETCH(int, id);
    QFETCH(bool, isResponse);
    QFETCH(int, rcode);
    QFETCH(int, questionCount);
    QFETCH(QByteArray, question);

    const std::optional<DnsMessage::Header> header = DnsMessage::readHeader(message);
    QCOMPARE(header.has_value(), read);
    if (!header)
        return;
    QCOMPARE(int(header->id), id);
    QCOMPARE(header->isResponse, isResponse);
    QCOMPARE(header->rcode, rcode);
    QCOMPARE(header->questionCount, questionCount);
    QCOMPARE(header->question.toHex(), question.toHex());
}

void TestDnsMessage::answerKind_data()
{
    QTest::addColumn<int>("rcode");
    QTest::addColumn<DnsCheckEnd::Kind>("kind");
    QTest::addColumn<QString>("name");

    using Kind = DnsCheckEnd::Kind;
    // NXDOMAIN: a server that says the name does not exist serves names all the same.
    QTest::newRow("NOERROR") << 0 << Kind::Answered << "NOERROR";
    QTest::newRow("NXDOMAIN") << 3 << Kind::Answered << "NXDOMAIN";
    QTest::newRow("REFUSED") << 5 << Kind::Refused << "REFUSED";
    QTest::newRow("SERVFAIL") << 2 << Kind::Failed << "SERVFAIL";
    QTest::newRow("FORMERR") << 1 << Kind::Failed << "FORMERR";
    QTest::newRow("NOTIMP") << 4 << Kind::Failed << "NOTIMP";
    QTest::newRow("NOTZONE") << 10 << Kind::Failed << "NOTZONE";
    QTest::newRow("unassigned") << 12 << Kind::Failed << "RCODE 12";
}

void TestDnsMessage::answerKind()
{
    QFETCH(int, rcode);
    QFETCH(DnsCheckEnd::Kind, kind);
    QFETCH(QString, name);

    const DnsCheckEnd end = DnsCheckEnd::answer(rcode, 7);
    QCOMPARE(end.kind, kind);
    QCOMPARE(end.answered(), kind == DnsCheckEnd::Kind::Answered);
    QCOMPARE(end.rcode, rcode);
    QCOMPARE(end.elapsedMs, 7);
    QCOMPARE(DnsMessage::rcodeName(rcode), name);
}

QTEST_APPLESS_MAIN(TestDnsMessage)
#include "tst_dnsmessage.moc"
