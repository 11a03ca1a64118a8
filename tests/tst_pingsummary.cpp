// SPDX-License-Identifier: GPL-3.0-or-later
// Turning ping's output into a summary and a reading, and a run's readings into the best server.
#include "core/bestserver.h"
#include "core/pingreading.h"
#include "core/pingsummary.h"

#include <QFile>
#include <QTest>

// Feeds ping output, captured or written by hand, through each step that leads to the best server.
// PingSummary::fromOutput() cuts four numbers out of the text, PingSummary::average() reads the
// second of them, PingReading::fromOutput() adds the separate times and the packet counts, and
// BestServer::index() chooses among such readings. Each test takes its rows from the _data
// function of the same name. The last test builds its readings by hand, so it does not depend on
// the parsing.
class TestPingSummary : public QObject
{
    Q_OBJECT

private slots:
    void fromOutput_data();
    void fromOutput();
    void average_data();
    void average();
    void reading_data();
    void reading();
    void bestIndex_data();
    void bestIndex();
};

namespace {
// A real ping output, one of the captures that also seed the fuzz target (their making is told
// in tests/fuzz/README.md).
QByteArray capture(const char *name)
{
    // The macro is a string literal, joined to the slash at compile time.
    QFile file(QStringLiteral(VELTRAND_PING_CAPTURES "/") + QLatin1String(name));
    // Stops the whole program. An empty result would pass for the output of a ping that failed,
    // and the rows that expect the failure value would succeed without their capture.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read the ping capture %s", qPrintable(file.fileName()));
    return file.readAll();
}
} // namespace

void TestPingSummary::fromOutput_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("summary");
    // Stands for a ping without a usable result. It has the shape of a summary, so average() reads
    // 999 from its second field.
    const QString failure = QStringLiteral("000/999/999/0");

    QTest::newRow("replies") << capture("replies") << "0.022/0.034/0.044/0.009";
    QTest::newRow("one reply") << capture("one-reply") << "0.021/0.021/0.021/0.000";
    QTest::newRow("replies over IPv6") << capture("replies-ipv6") << "0.027/0.037/0.047/0.008";
    QTest::newRow("partial loss") << capture("partial-loss") << "0.035/0.041/0.048/0.006";
    QTest::newRow("one of three") << capture("one-of-three") << "0.034/0.034/0.034/0.000";
    QTest::newRow("all lost") << capture("all-lost") << failure;
    QTest::newRow("unknown host") << capture("unknown-host") << failure;
    // BusyBox ping prints no mean deviation.
    QTest::newRow("three values") << capture("three-values") << failure;
    QTest::newRow("empty") << QByteArray() << failure;
    QTest::newRow("garbage") << QByteArray("\x01\xff\xfe garbage / 1/2 \n\n") << failure;
    // Whole numbers do not match: each of the four needs its decimal point.
    QTest::newRow("no decimal point")
        << QByteArray("rtt min/avg/max/mdev = 10/11/12/1 ms\n") << failure;
    QTest::newRow("wide numbers") << QByteArray(
        "rtt min/avg/max/mdev = 10.123/11.456/12.789/0.987 ms\n")
                                  << "10.123/11.456/12.789/0.987";
    // The blank after the fourth number is part of the pattern.
    QTest::newRow("no blank before unit")
        << QByteArray("rtt min/avg/max/mdev = 0.045/0.050/0.054/0.003ms\n") << failure;
    QTest::newRow("line ends after fourth")
        << QByteArray("rtt min/avg/max/mdev = 0.045/0.050/0.054/0.003\n") << failure;
    // The character after the fourth number must be a space; other white space does not do.
    QTest::newRow("tab before unit")
        << QByteArray("rtt min/avg/max/mdev = 0.045/0.050/0.054/0.003\tms\n") << failure;
    // The point is required but the digits on either side are not, so even a lone point counts as
    // a number here. average() has to cope with such fields.
    QTest::newRow("digits missing around points")
        << QByteArray("= .5/1./2.25/. ms\n") << ".5/1./2.25/.";
    // The first match in the text is taken and later ones are ignored.
    QTest::newRow("first of two") << QByteArray("1.0/2.0/3.0/4.0 \n5.0/6.0/7.0/8.0 \n")
                                  << "1.0/2.0/3.0/4.0";
    // A match from 1.0 would end at 4.0, which a slash follows and not a blank. The next one that
    // fits starts at 2.0 and ends at 5.0, before the blank.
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
    QTest::newRow("failure value") << "000/999/999/0" << 999.0;
    // fromOutput() can let a lone point through, and it is no number, so the average falls back to
    // 0.
    QTest::newRow("point only") << ".5/./2.25/." << 0.0;
    QTest::newRow("no second field") << "12.5" << 0.0;
    QTest::newRow("empty second field") << "1.0//3.0/4.0" << 0.0;
    QTest::newRow("not a number") << "1.0/abc/3.0/4.0" << 0.0;
    QTest::newRow("comma is no point") << "1,0/2,5/3,0/4,0" << 0.0;
    // More digits than a double holds: not a number either, so not infinity.
    QTest::newRow("too large")
        << QStringLiteral("0.1/%1.5/0.3/0.0").arg(QString(400, QLatin1Char('9'))) << 0.0;
}

void TestPingSummary::average()
{
    QFETCH(QString, summary);
    QFETCH(double, average);
    // QCOMPARE allows doubles a tiny relative difference, but against 0.0 it accepts nothing
    // except zero.
    QCOMPARE(PingSummary::average(summary), average);
}

void TestPingSummary::reading_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QStringList>("times");
    // The counts come from ping's statistics line, apart from the times, so a row can have counts
    // without times.
    QTest::addColumn<int>("sent");
    QTest::addColumn<int>("received");
    QTest::addColumn<int>("lost");

    QTest::newRow("replies") << capture("replies")
                             << QStringList { "0.022", "0.034", "0.044", "0.009" } << 3 << 3 << 0;
    QTest::newRow("one reply") << capture("one-reply")
                               << QStringList { "0.021", "0.021", "0.021", "0.000" } << 1 << 1 << 0;
    // Four sent and two received make two lost, while the times cover just the replies that came.
    QTest::newRow("partial loss") << capture("partial-loss")
                                  << QStringList { "0.035", "0.041", "0.048", "0.006" } << 4 << 2
                                  << 2;
    QTest::newRow("one of three") << capture("one-of-three")
                                  << QStringList { "0.034", "0.034", "0.034", "0.000" } << 3 << 1
                                  << 2;
    QTest::newRow("all lost") << capture("all-lost") << QStringList() << 3 << 0 << 3;
    // The output yields no counts, so they stay 0 and nothing is lost. The empty times alone show
    // that there was no answer.
    QTest::newRow("unknown host") << capture("unknown-host") << QStringList() << 0 << 0 << 0;
    // BusyBox counts its replies in words of its own, and prints no mean deviation.
    QTest::newRow("three values") << capture("three-values") << QStringList() << 3 << 3 << 0;
    // The duplicate is not added to the received count: 3 stays 3, and none is lost.
    QTest::newRow("duplicates") << QByteArray(
        "3 packets transmitted, 3 received, +1 duplicates, 0% packet loss\n"
        "rtt min/avg/max/mdev = 1.000/2.000/3.000/0.500 ms\n")
                                << QStringList { "1.000", "2.000", "3.000", "0.500" } << 3 << 3
                                << 0;
    // The extra "+3 errors" between the counts must not stop them from being read.
    QTest::newRow("errors") << QByteArray(
        "3 packets transmitted, 0 received, +3 errors, 100% packet loss\n")
                            << QStringList() << 3 << 0 << 3;
    // 99999999999 is above 2147483647, the largest 32-bit int. The received count goes to 0 with
    // it, although 1 could be read.
    QTest::newRow("count past an int")
        << QByteArray("99999999999 packets transmitted, 1 received, 99% packet loss\n")
        << QStringList() << 0 << 0 << 0;
    // No ping writes it, and no reply is lost by it.
    QTest::newRow("more received than sent")
        << QByteArray("2 packets transmitted, 3 received, 0% packet loss\n"
                      "rtt min/avg/max/mdev = 1.000/2.000/3.000/0.500 ms\n")
        << QStringList { "1.000", "2.000", "3.000", "0.500" } << 2 << 3 << 0;
}

void TestPingSummary::reading()
{
    QFETCH(QByteArray, output);
    QFETCH(QStringList, times);
    QFETCH(int, sent);
    QFETCH(int, received);
    QFETCH(int, lost);
    const PingReading reading = PingReading::fromOutput(output);
    // The summary and the average are the ones the list shows and the choice compares.
    QCOMPARE(reading.summary, PingSummary::fromOutput(output));
    QCOMPARE(reading.averageMs, PingSummary::average(reading.summary));
    QCOMPARE(reading.times, times);
    // Times decide whether a server answered, not the received count: "three values" has three
    // replies and still counts as unanswered.
    QCOMPARE(reading.answered(), !times.isEmpty());
    QCOMPARE(reading.sent, sent);
    QCOMPARE(reading.received, received);
    QCOMPARE(reading.lost(), lost);
}

void TestPingSummary::bestIndex_data()
{
    QTest::addColumn<QVector<double>>("averages");
    QTest::addColumn<QVector<int>>("silent"); // the servers whose summary is the failure value
    QTest::addColumn<QVector<int>>("lost"); // replies each server lost of three; none if empty
    QTest::addColumn<int>("best");
    const QVector<int> none;
    QTest::newRow("one") << QVector<double> { 23.1 } << none << none << 0;
    QTest::newRow("lowest last") << QVector<double> { 23.1, 24.5, 9.0 } << none << none << 2;
    QTest::newRow("tie goes to lower index")
        << QVector<double> { 20.5, 18.25, 18.25 } << none << none << 1;
    QTest::newRow("all failed") << QVector<double> { 999, 999, 999 } << QVector<int> { 0, 1, 2 }
                                << none << 0;
    // 0.0 is lower than 9.0 and wins, at index 2 because the tie with index 3 goes to the lower
    // one.
    QTest::newRow("unreadable counts as 0")
        << QVector<double> { 9.0, 999, 0.0, 0.0 } << QVector<int> { 1 } << none << 2;
    // The 0 is no valid index here, so a caller with no readings must not use it to fetch one.
    QTest::newRow("empty") << QVector<double>() << none << none << 0;
    // A very slow link still answered; a server that did not is never the best.
    QTest::newRow("slow answer beats silence")
        << QVector<double> { 999, 1250.5, 999 } << QVector<int> { 0, 2 } << none << 1;
    // Both averages are 999, so the average cannot tell silence from an answer; the choice has to
    // look at whether the server answered.
    QTest::newRow("answer of 999 ms beats silence")
        << QVector<double> { 999, 999 } << QVector<int> { 0 } << none << 1;

    // One quick reply of three does not beat three slower ones.
    QTest::newRow("a lost reply loses to none lost")
        << QVector<double> { 2.0, 30.5, 1.0 } << none << QVector<int> { 2, 0, 1 } << 1;
    // The loss is compared before the average: 9.0 with one reply lost beats 1.0 and 5.0 with two
    // lost.
    QTest::newRow("fewer lost first")
        << QVector<double> { 1.0, 9.0, 5.0 } << none << QVector<int> { 2, 1, 2 } << 1;
    QTest::newRow("equal loss: lowest average")
        << QVector<double> { 9.0, 5.0, 7.0 } << none << QVector<int> { 1, 1, 1 } << 1;
    QTest::newRow("equal loss and average: lower index")
        << QVector<double> { 9.0, 5.0, 5.0 } << none << QVector<int> { 1, 1, 1 } << 1;
    QTest::newRow("lossy answer beats silence")
        << QVector<double> { 999, 40.0 } << QVector<int> { 0 } << QVector<int> { 3, 2 } << 1;
    // BusyBox counts three replies but prints no deviation: silent all the same.
    QTest::newRow("none answered, whatever the counts")
        << QVector<double> { 999, 999, 999 } << QVector<int> { 0, 1, 2 } << QVector<int> { 3, 0, 3 }
        << 0;
}

void TestPingSummary::bestIndex()
{
    QFETCH(QVector<double>, averages);
    QFETCH(QVector<int>, silent);
    QFETCH(QVector<int>, lost);
    QFETCH(int, best);
    QVector<PingReading> readings;
    for (int i = 0; i < averages.size(); ++i) {
        PingReading reading;
        reading.averageMs = averages.at(i);
        reading.sent = 3;
        // `lost` may be empty or short, and value() then gives the default: 3 for a silent server,
        // 0 for the others. In "slow answer beats silence" the received counts become 0, 3 and 0.
        reading.received = 3 - lost.value(i, silent.contains(i) ? 3 : 0);
        // A silent server keeps the summary of a new PingReading and gets no times.
        if (!silent.contains(i)) {
            // The average goes into the second field, so the summary agrees with averageMs: 23.1
            // gives "1.0/23.1/2.0/0.5", which splits into four times.
            reading.summary = QStringLiteral("1.0/%1/2.0/0.5").arg(averages.at(i));
            reading.times = reading.summary.split(QLatin1Char('/'));
        }
        readings << reading;
    }
    QCOMPARE(BestServer::index(readings), best);
}

// Runs with a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestPingSummary)
#include "tst_pingsummary.moc"
