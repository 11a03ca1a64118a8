// SPDX-License-Identifier: GPL-3.0-or-later
// How a list server's answer body becomes the server list.
#include "core/serverlist.h"

#include <QTest>

// Checks the parsing of a downloaded server list in three layers: one line to one address, a whole
// body to a list, and the same body fed in pieces. Qt Test runs the slot ending in _data first,
// then calls its partner once for each row, which fetches the columns by name. The piecewise test
// borrows the table of the whole-body test, so a row added there is checked both ways and the two
// readings cannot drift apart.
class TestServerList : public QObject
{
    Q_OBJECT

private slots:
    void addressOf_data();
    void addressOf();
    void fromBody_data();
    void fromBody();
    void inPieces_data();
    void inPieces();
};

void TestServerList::addressOf_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("address"); // empty: not an address

    QTest::newRow("IPv4") << "223.5.5.5"
                          << "223.5.5.5";
    QTest::newRow("IPv4 edges") << "0.0.0.0"
                                << "0.0.0.0";
    QTest::newRow("IPv4 largest") << "255.255.255.255"
                                  << "255.255.255.255";
    // One carriage return at the end belongs to the line end and is dropped. A second one is not,
    // as the row "carriage return inside" shows, so trimming here must not treat carriage returns
    // like blanks and tabs.
    QTest::newRow("Windows line end") << "1.1.1.1\r"
                                      << "1.1.1.1";
    QTest::newRow("blanks and tabs around") << " \t1.1.1.1 \t"
                                            << "1.1.1.1";
    QTest::newRow("IPv6 loopback") << "::1"
                                   << "::1";
    QTest::newRow("IPv6 as Qt prints it") << "2400:3200::1"
                                          << "2400:3200::1";
    // The result is the address as Qt prints it, lower case and shortened, not the text that was
    // given. Finding repeats in a list relies on this single spelling.
    QTest::newRow("IPv6 upper case, zeros written out") << "2001:0DB8:0000:0000:0000:0000:0000:0001"
                                                        << "2001:db8::1";
    QTest::newRow("IPv6 with IPv4 inside") << "::ffff:192.0.2.1"
                                           << "::ffff:192.0.2.1";
    QTest::newRow("IPv6 with a Windows line end") << " 2001:db8::53\r"
                                                  << "2001:db8::53";

    // What Qt or ping would also read, each differently from what a reader sees.
    QTest::newRow("short form, two parts") << "127.1" << QString();
    QTest::newRow("short form, one number") << "1" << QString();
    QTest::newRow("short form, three parts") << "1.2.3" << QString();
    // 4294967295 is 2^32 - 1, which the one-number form reads as 255.255.255.255.
    QTest::newRow("one number for all") << "4294967295" << QString();
    QTest::newRow("hexadecimal part") << "0x7f.0.0.1" << QString();
    QTest::newRow("leading zero, octal to ping") << "010.0.0.1" << QString();
    QTest::newRow("padded with zeros") << "008.008.008.008" << QString();
    QTest::newRow("part above 255") << "256.1.1.1" << QString();
    QTest::newRow("five parts") << "1.2.3.4.5" << QString();
    QTest::newRow("trailing dot") << "1.2.3.4." << QString();
    QTest::newRow("empty part") << "1..3.4" << QString();
    QTest::newRow("sign") << "+1.2.3.4" << QString();
    // These are decimal digits to Unicode, so a check with QChar::isDigit() would let them
    // through; the digits have to be compared with ASCII 0 to 9.
    QTest::newRow("other digits") << "١.١.١.١" << QString();
    QTest::newRow("full-width digits") << "１.1.1.1" << QString();
    QTest::newRow("IPv6 scope id") << "fe80::1%eth0" << QString();
    QTest::newRow("IPv6 numeric scope id") << "fe80::1%2" << QString();
    QTest::newRow("IPv6 in brackets") << "[::1]" << QString();
    QTest::newRow("IPv6 with a short IPv4 inside") << "::ffff:1.2" << QString();
    QTest::newRow("IPv6 with a zero-padded IPv4 inside") << "::ffff:1.2.3.010" << QString();
    QTest::newRow("IPv6 with two gaps") << "1::2::3" << QString();
    QTest::newRow("port") << "1.1.1.1:53" << QString();
    QTest::newRow("prefix length") << "1.1.1.0/24" << QString();
    QTest::newRow("host name") << "dns.google" << QString();
    QTest::newRow("host name that is a number") << "dns1" << QString();
    QTest::newRow("command after it") << "1.1.1.1;rm -rf /" << QString();
    QTest::newRow("two addresses") << "1.1.1.1 8.8.8.8" << QString();
    // Comments are cut off before a line gets here: the same kind of line yields its address in
    // fromBody, but addressOf itself refuses it.
    QTest::newRow("comment") << "1.1.1.1 # Cloudflare" << QString();
    QTest::newRow("carriage return inside") << "1.1.1.1\r\r" << QString();
    QTest::newRow("option") << "-v" << QString();
    QTest::newRow("HTML") << "<html>" << QString();
    // An empty line gives the same empty result as a bad one, so a caller that counts bad lines
    // has to tell the two apart itself.
    QTest::newRow("empty") << "" << QString();
}

void TestServerList::addressOf()
{
    QFETCH(QString, line);
    QFETCH(QString, address);
    QCOMPARE(ServerList::addressOf(line), address);
}

void TestServerList::fromBody_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("entries");
    // Counts lines, not distinct texts; empty lines and comment lines do not add to it.
    QTest::addColumn<int>("leftOut");
    QTest::addColumn<QString>("firstLeftOut");

    QTest::newRow("one a line") << QByteArray("223.5.5.5\n223.6.6.6\n")
                                << QStringList { "223.5.5.5", "223.6.6.6" } << 0 << QString();
    QTest::newRow("no final line feed")
        << QByteArray("223.5.5.5\n223.6.6.6") << QStringList { "223.5.5.5", "223.6.6.6" } << 0
        << QString();
    QTest::newRow("repeats and empty lines")
        << QByteArray("223.5.5.5\n223.6.6.6\n223.5.5.5\n\n")
        << QStringList { "223.5.5.5", "223.6.6.6" } << 0 << QString();
    QTest::newRow("empty lines anywhere")
        << QByteArray("\n\n223.5.5.5\n\n\n223.6.6.6\n\n")
        << QStringList { "223.5.5.5", "223.6.6.6" } << 0 << QString();
    // The repeats of .3 and .2 are dropped where they come again, so 3, 2, 3, 1, 2 becomes 3, 2,
    // 1, without sorting.
    QTest::newRow("first occurrences keep their order")
        << QByteArray("10.0.0.3\n10.0.0.2\n10.0.0.3\n10.0.0.1\n10.0.0.2\n")
        << QStringList { "10.0.0.3", "10.0.0.2", "10.0.0.1" } << 0 << QString();

    // A list saved on Windows, or written by hand.
    QTest::newRow("Windows line ends")
        << QByteArray("223.5.5.5\r\n223.6.6.6\r\n223.5.5.5\n")
        << QStringList { "223.5.5.5", "223.6.6.6" } << 0 << QString();
    // Notepad saves UTF-8 with a byte order mark before the first entry.
    QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf"
                                                   "223.5.5.5\r\n223.6.6.6\r\n")
                                     << QStringList { "223.5.5.5", "223.6.6.6" } << 0 << QString();
    // The mark is skipped at the start of the body alone. Here it stays part of the second line,
    // which is therefore no address. The literal is split because a hex escape takes in all hex
    // digits that follow, and "\xbf223" would be one escape.
    QTest::newRow("byte order mark on a later line")
        << QByteArray("223.5.5.5\n\xef\xbb\xbf"
                      "223.6.6.6\n")
        << QStringList { "223.5.5.5" } << 1 << QChar(0xfeff) + QStringLiteral("223.6.6.6");
    QTest::newRow("Windows empty lines")
        << QByteArray("\r\n223.5.5.5\r\n\r\n") << QStringList { "223.5.5.5" } << 0 << QString();
    QTest::newRow("Windows line end on the last line, no line feed")
        << QByteArray("223.5.5.5\r\n223.6.6.6\r") << QStringList { "223.5.5.5", "223.6.6.6" } << 0
        << QString();
    QTest::newRow("indented, repeats compared without the blanks")
        << QByteArray(" 223.5.5.5\n223.5.5.5\n\t223.5.5.5 \n  223.6.6.6\t\r\n")
        << QStringList { "223.5.5.5", "223.6.6.6" } << 0 << QString();
    QTest::newRow("lines of blanks are empty lines")
        << QByteArray("  \n\t\n \r\n223.5.5.5\n") << QStringList { "223.5.5.5" } << 0 << QString();
    // Repeats are found after conversion: the first two lines both become 2001:db8::1 and give one
    // entry.
    QTest::newRow("one IPv6 server written two ways")
        << QByteArray("2001:DB8::1\n2001:db8:0:0:0:0:0:1\n::1\n")
        << QStringList { "2001:db8::1", "::1" } << 0 << QString();

    // Lines that are not an address are counted, the first is kept as written.
    QTest::newRow("host names and commands left out")
        << QByteArray("dns.example\n1.1.1.1;rm -rf /\n 127.0.0.1 \nDNS.example\n127.1\n")
        << QStringList { "127.0.0.1" } << 4 << "dns.example";
    QTest::newRow("first left out without its line end and blanks")
        << QByteArray("127.0.0.1\r\n\tdns.office.lan \r\n127.0.0.2\r\n")
        << QStringList { "127.0.0.1", "127.0.0.2" } << 1 << "dns.office.lan";
    // Unlike addresses, refused lines are not merged: "-v" twice counts 2.
    QTest::newRow("repeated lines left out are each counted")
        << QByteArray("-v\n127.0.0.1\n-v\n") << QStringList { "127.0.0.1" } << 2 << "-v";
    // Comments as in hosts and resolv.conf files are dropped without a word.
    QTest::newRow("comment lines")
        << QByteArray("# 公司DNS列表 2026-01\n; backup\n223.5.5.5\n\t# indented\r\n#\n;\n")
        << QStringList { "223.5.5.5" } << 0 << QString();
    // A # ends the address even with no blank before it, as in the second line.
    QTest::newRow("comment after an address")
        << QByteArray("119.29.29.29 # DNSPod\n223.5.5.5#AliDNS\r\n2400:3200::1\t# IPv6\n"
                      "223.6.6.6 # 223.6.6.7\n")
        << QStringList { "119.29.29.29", "223.5.5.5", "2400:3200::1", "223.6.6.6" } << 0
        << QString();
    QTest::newRow("comment after a line that is no address")
        << QByteArray("dns.example # office\n223.5.5.5 ; backup\n# 223.6.6.6\n") << QStringList()
        << 2 << "dns.example # office";
    QTest::newRow("comments only")
        << QByteArray("# list\n; nothing yet\n") << QStringList() << 0 << QString();
    QTest::newRow("captive portal page")
        << QByteArray("<!DOCTYPE html>\n<html>\n<head><title>Log in</title></head>\n<body>\n"
                      "<p>Please log in</p>\n</body>\n</html>\n")
        << QStringList() << 7 << "<!DOCTYPE html>";

    // The length is given because QByteArray would otherwise stop at the NUL. The 20 bytes are 10
    // for the first line, 2 for "22", the NUL, and 7 after it. What stands before the NUL still
    // counts as a line, hence "22" left out.
    QTest::newRow("NUL ends the list") << QByteArray("223.5.5.5\n22\0"
                                                     "3.6.6.6\n",
                                                     20)
                                       << QStringList { "223.5.5.5" } << 1 << "22";
    // The literal is split so that "\0" does not run on into the digits: "\0223" would start with
    // the octal escape \022.
    QTest::newRow("NUL first") << QByteArray("\0"
                                             "223.5.5.5\n",
                                             11)
                               << QStringList() << 0 << QString();
    QTest::newRow("UTF-8 in a line left out")
        << QByteArray("dns.例子\n127.0.0.1\n") << QStringList { "127.0.0.1" } << 1 << "dns.例子";
    // Each of the two invalid bytes decodes to one replacement character, and the line after them
    // is still read.
    QTest::newRow("not UTF-8") << QByteArray("\xff\xfe\n127.0.0.1\n") << QStringList { "127.0.0.1" }
                               << 1 << "\uFFFD\uFFFD";
    QTest::newRow("empty body") << QByteArray() << QStringList() << 0 << QString();
    QTest::newRow("line feeds only") << QByteArray("\n\n\n") << QStringList() << 0 << QString();
}

void TestServerList::fromBody()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, entries);
    QFETCH(int, leftOut);
    QFETCH(QString, firstLeftOut);

    const ServerList::Contents contents = ServerList::fromBody(body);
    QCOMPARE(contents.entries, entries);
    QCOMPARE(contents.leftOut, leftOut);
    QCOMPARE(contents.firstLeftOut, firstLeftOut);
}

void TestServerList::inPieces_data()
{
    fromBody_data();
}

// An answer arrives in pieces that can end anywhere, inside a line or a character: read as they
// come, they give what the whole answer gives.
void TestServerList::inPieces()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, entries);
    QFETCH(int, leftOut);
    QFETCH(QString, firstLeftOut);

    // Both ends are included, so one piece is empty at the first and last split, and an empty body
    // still gets one pass.
    for (int split = 0; split <= body.size(); ++split) {
        ServerList::Reader reader;
        reader.add(body.left(split));
        reader.add(body.mid(split));
        const ServerList::Contents contents = reader.finish();
        // The message names the split, which a plain comparison of the three fields would not
        // show.
        QVERIFY2(contents.entries == entries && contents.leftOut == leftOut
                     && contents.firstLeftOut == firstLeftOut,
                 qPrintable(QStringLiteral("split at %1").arg(split)));
    }
    // Single bytes cut the body at all places at once: a byte order mark arrives in three calls,
    // and a carriage return apart from its line feed.
    ServerList::Reader reader;
    for (const char byte : body)
        reader.add(QByteArray(1, byte));
    QCOMPARE(reader.finish().entries, entries);
    // Read out, it starts afresh.
    QCOMPARE(reader.finish().entries, QStringList());
}

// No application object is created; the parsing is called directly and needs no event loop.
QTEST_APPLESS_MAIN(TestServerList)
#include "tst_serverlist.moc"
