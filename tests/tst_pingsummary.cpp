// Turning ping's output into a summary, and a run's summaries into the best server.
#include "window/pingsummary.h"

#include <QTest>

// Checks the way from ping's text to the best server in three separate steps, with no process or
// window. fromOutput picks four slash-separated numbers out of the output, average reads the
// second of them, and bestIndex chooses a server from averages and summaries together. The failure
// value ties the steps: output without a match becomes 000/999/999/0, its average reads as 999,
// and only the summary text tells it from a real answer of 999 ms.
class TestPingSummary : public QObject
{
    Q_OBJECT

private slots:
    void fromOutput_data();
    void fromOutput();
    void average_data();
    void average();
    void bestIndex_data();
    void bestIndex();
};

namespace {
// iputils 20221126 (Debian 12): three replies on loopback.
const char replies[] = "PING 127.0.0.1 (127.0.0.1) 56(84) bytes of data.\n"
                       "64 bytes from 127.0.0.1: icmp_seq=1 ttl=64 time=0.054 ms\n"
                       "64 bytes from 127.0.0.1: icmp_seq=2 ttl=64 time=0.045 ms\n"
                       "64 bytes from 127.0.0.1: icmp_seq=3 ttl=64 time=0.052 ms\n"
                       "\n"
                       "--- 127.0.0.1 ping statistics ---\n"
                       "3 packets transmitted, 3 received, 0% packet loss, time 2043ms\n"
                       "rtt min/avg/max/mdev = 0.045/0.050/0.054/0.003 ms\n";

// The same, when no reply came back (loopback taken down in a namespace).
const char allLost[] = "PING 127.0.0.1 (127.0.0.1) 56(84) bytes of data.\n"
                       "\n"
                       "--- 127.0.0.1 ping statistics ---\n"
                       "3 packets transmitted, 0 received, 100% packet loss, time 2052ms\n"
                       "\n";

// The same, when loopback went down after the second reply.
const char partialLoss[] = "PING 127.0.0.1 (127.0.0.1) 56(84) bytes of data.\n"
                           "64 bytes from 127.0.0.1: icmp_seq=1 ttl=64 time=0.030 ms\n"
                           "64 bytes from 127.0.0.1: icmp_seq=2 ttl=64 time=0.046 ms\n"
                           "\n"
                           "--- 127.0.0.1 ping statistics ---\n"
                           "3 packets transmitted, 2 received, 33.3333% packet loss, time 2044ms\n"
                           "rtt min/avg/max/mdev = 0.030/0.038/0.046/0.008 ms\n";

// BusyBox ping prints no mean deviation.
const char threeValues[] = "PING 223.5.5.5 (223.5.5.5): 56 data bytes\n"
                           "64 bytes from 223.5.5.5: seq=0 ttl=115 time=9.034 ms\n"
                           "\n"
                           "--- 223.5.5.5 ping statistics ---\n"
                           "3 packets transmitted, 3 packets received, 0% packet loss\n"
                           "round-trip min/avg/max = 8.112/9.034/10.457 ms\n";
} // namespace

void TestPingSummary::fromOutput_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("summary");
    // Written out here instead of taken from failureValue(), so a change of that text makes these
    // rows fail.
    const QString failure = QStringLiteral("000/999/999/0");

    QTest::newRow("replies") << QByteArray(replies) << "0.045/0.050/0.054/0.003";
    QTest::newRow("partial loss") << QByteArray(partialLoss) << "0.030/0.038/0.046/0.008";
    // With no reply ping prints no line of times at all, so there is nothing to match.
    QTest::newRow("all lost") << QByteArray(allLost) << failure;
    QTest::newRow("three values") << QByteArray(threeValues) << failure;
    QTest::newRow("empty") << QByteArray() << failure;
    QTest::newRow("garbage") << QByteArray("\x01\xff\xfe garbage / 1/2 \n\n") << failure;
    // Whole numbers do not match: each of the four fields needs a decimal point.
    QTest::newRow("no decimal point")
        << QByteArray("rtt min/avg/max/mdev = 10/11/12/1 ms\n") << failure;
    // Digits before the point must be kept in full: the first field is 10.123, not 0.123.
    QTest::newRow("wide numbers") << QByteArray(
        "rtt min/avg/max/mdev = 10.123/11.456/12.789/0.987 ms\n")
                                  << "10.123/11.456/12.789/0.987";
    // The blank after the fourth number is part of the pattern.
    QTest::newRow("no blank before unit")
        << QByteArray("rtt min/avg/max/mdev = 0.045/0.050/0.054/0.003ms\n") << failure;
    QTest::newRow("line ends after fourth")
        << QByteArray("rtt min/avg/max/mdev = 0.045/0.050/0.054/0.003\n") << failure;
    // Only a space will do as the blank; a tab is refused like the line end in the row before.
    QTest::newRow("tab before unit")
        << QByteArray("rtt min/avg/max/mdev = 0.045/0.050/0.054/0.003\tms\n") << failure;
    // The point is required but digits on either side of it are not, so even a lone "." passes as
    // a field. average reads such a field as 0.
    QTest::newRow("digits missing around points")
        << QByteArray("= .5/1./2.25/. ms\n") << ".5/1./2.25/.";
    QTest::newRow("first of two") << QByteArray("1.0/2.0/3.0/4.0 \n5.0/6.0/7.0/8.0 \n")
                                  << "1.0/2.0/3.0/4.0";
    // From 1.0 the four numbers end at 4.0, where a slash follows instead of the blank. The search
    // moves on until 2.0/3.0/4.0/5.0 is followed by one.
    QTest::newRow("stops at a fifth value")
        << QByteArray("1.0/2.0/3.0/4.0/5.0 ms\n") << "2.0/3.0/4.0/5.0";
}

void TestPingSummary::fromOutput()
{
    QFETCH(QByteArray, output);
    QFETCH(QString, summary);
    QCOMPARE(PingSummary::fromOutput(output), summary);
}

void TestPingSummary::average_data()
{
    QTest::addColumn<QString>("summary");
    QTest::addColumn<double>("average");
    QTest::newRow("four values") << "10.123/11.456/12.789/0.987" << 11.456;
    // A silent server still gets a number, 999, which is why bestIndex needs the summaries too.
    QTest::newRow("failure value") << "000/999/999/0" << 999.0;
    QTest::newRow("point only") << ".5/./2.25/." << 0.0;
    // Without a slash there is no second field, and the result is 0, as for the unreadable fields
    // below.
    QTest::newRow("no second field") << "12.5" << 0.0;
    QTest::newRow("empty second field") << "1.0//3.0/4.0" << 0.0;
    QTest::newRow("not a number") << "1.0/abc/3.0/4.0" << 0.0;
    // The second field is "2,5"; only a point separates decimals, so it is not read as 2.5.
    QTest::newRow("comma is no point") << "1,0/2,5/3,0/4,0" << 0.0;
    // More digits than a double holds: not a number either, so not infinity.
    QTest::newRow("too large")
        << QStringLiteral("0.1/%1.5/0.3/0.0").arg(QString(400, QLatin1Char('9'))) << 0.0;
}

void TestPingSummary::average()
{
    QFETCH(QString, summary);
    QFETCH(double, average);
    // QCOMPARE allows doubles a tiny relative error, which leaves none for the rows that expect 0.
    QCOMPARE(PingSummary::average(summary), average);
}

void TestPingSummary::bestIndex_data()
{
    QTest::addColumn<QVector<double>>("averages");
    QTest::addColumn<QVector<int>>("silent"); // the servers whose summary is the failure value
    QTest::addColumn<int>("best");
    QTest::newRow("one") << QVector<double> { 23.1 } << QVector<int>() << 0;
    QTest::newRow("lowest last") << QVector<double> { 23.1, 24.5, 9.0 } << QVector<int>() << 2;
    QTest::newRow("tie goes to lower index")
        << QVector<double> { 20.5, 18.25, 18.25 } << QVector<int>() << 1;
    // With no answer at all the result is the first index, not a negative number.
    QTest::newRow("all failed") << QVector<double> { 999, 999, 999 } << QVector<int> { 0, 1, 2 }
                                << 0;
    // Indexes 2 and 3 answered but have an average of 0, which beats 9.0; the tie between them
    // goes to 2.
    QTest::newRow("unreadable counts as 0")
        << QVector<double> { 9.0, 999, 0.0, 0.0 } << QVector<int> { 1 } << 2;
    // The result is 0 even though there is no element 0, so a caller must check for an empty list
    // before using it as an index.
    QTest::newRow("empty") << QVector<double>() << QVector<int>() << 0;
    // A very slow link still answered; a server that did not is never the best.
    QTest::newRow("slow answer beats silence")
        << QVector<double> { 999, 1250.5, 999 } << QVector<int> { 0, 2 } << 1;
    // Both averages are equal and a tie would give 0; the silent summary of index 0 makes it 1.
    QTest::newRow("answer of 999 ms beats silence")
        << QVector<double> { 999, 999 } << QVector<int> { 0 } << 1;
}

void TestPingSummary::bestIndex()
{
    QFETCH(QVector<double>, averages);
    QFETCH(QVector<int>, silent);
    QFETCH(int, best);
    QVector<QString> summaries;
    // Builds one summary per average, in the same order. With averages 999, 1250.5, 999 and 0 and
    // 2 silent, the middle one becomes "1.0/1250.5/2.0/0.5" and the others the failure value.
    for (int i = 0; i < averages.size(); ++i)
        summaries << (silent.contains(i) ? PingSummary::failureValue()
                                         : QStringLiteral("1.0/%1/2.0/0.5").arg(averages.at(i)));
    QCOMPARE(PingSummary::bestIndex(averages, summaries), best);
}

// Runs without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(TestPingSummary)
#include "tst_pingsummary.moc"
