// SPDX-License-Identifier: GPL-3.0-or-later
// How a list server's answer body becomes the server list.
#include "window/serverlist.h"

#include <QTest>

class TestServerList : public QObject
{
    Q_OBJECT

private slots:
    void fromBody_data();
    void fromBody();
};

void TestServerList::fromBody_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("one a line") << QByteArray("223.5.5.5\n223.6.6.6\n")
                                << QStringList { "223.5.5.5", "223.6.6.6" };
    QTest::newRow("no final line feed")
        << QByteArray("223.5.5.5\n223.6.6.6") << QStringList { "223.5.5.5", "223.6.6.6" };
    QTest::newRow("repeats and empty lines") << QByteArray("223.5.5.5\n223.6.6.6\n223.5.5.5\n\n")
                                             << QStringList { "223.5.5.5", "223.6.6.6" };
    QTest::newRow("empty lines anywhere") << QByteArray("\n\n223.5.5.5\n\n\n223.6.6.6\n\n")
                                          << QStringList { "223.5.5.5", "223.6.6.6" };
    QTest::newRow("first occurrences keep their order")
        << QByteArray("c\nb\nc\na\nb\n") << QStringList { "c", "b", "a" };
    QTest::newRow("carriage returns kept")
        << QByteArray("223.5.5.5\r\n223.6.6.6\r\n223.5.5.5\n")
        << QStringList { "223.5.5.5\r", "223.6.6.6\r", "223.5.5.5" };
    QTest::newRow("a lone carriage return is an entry")
        << QByteArray("\r\n\r\n") << QStringList { "\r" };
    QTest::newRow("blanks kept") << QByteArray(" 223.5.5.5\n223.5.5.5\n\t223.5.5.5 \n")
                                 << QStringList { " 223.5.5.5", "223.5.5.5", "\t223.5.5.5 " };
    QTest::newRow("a line of blanks is an entry")
        << QByteArray("  \n223.5.5.5\n") << QStringList { "  ", "223.5.5.5" };
    QTest::newRow("repeats are case-sensitive")
        << QByteArray("dns.example\nDNS.example\ndns.example\n")
        << QStringList { "dns.example", "DNS.example" };
    QTest::newRow("NUL ends the list") << QByteArray("223.5.5.5\n22\0"
                                                     "3.6.6.6\n",
                                                     20)
                                       << QStringList { "223.5.5.5", "22" };
    QTest::newRow("NUL first") << QByteArray("\0"
                                             "223.5.5.5\n",
                                             11)
                               << QStringList();
    QTest::newRow("UTF-8") << QByteArray("dns.例子\n") << QStringList { "dns.例子" };
    QTest::newRow("empty body") << QByteArray() << QStringList();
    QTest::newRow("line feeds only") << QByteArray("\n\n\n") << QStringList();
}

void TestServerList::fromBody()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, entries);
    QCOMPARE(ServerList::fromBody(body), entries);
}

QTEST_APPLESS_MAIN(TestServerList)
#include "tst_serverlist.moc"
