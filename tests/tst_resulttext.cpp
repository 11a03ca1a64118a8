// SPDX-License-Identifier: GPL-3.0-or-later
// What the result column shows for a server's reading: its summary, and the replies it lost.
#include "core/resulttext.h"
#include "testruns.h"

#include <QTest>

class TestResultText : public QObject
{
    Q_OBJECT

private slots:
    void of_data();
    void of();
};

void TestResultText::of_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("shown");
    const QString summary = QStringLiteral("21.304/23.118/25.902/1.953");
    QTest::newRow("none lost") << pingOutput(summary) << summary;
    QTest::newRow("one lost") << pingOutput(summary, 2) << summary + " 丢包 1/3";
    QTest::newRow("two lost") << pingOutput(summary, 1) << summary + " 丢包 2/3";
    // iputils' own: four sent, two answered.
    QTest::newRow("two of four lost")
        << QByteArray("4 packets transmitted, 2 received, 50% packet loss, time 3056ms\n"
                      "rtt min/avg/max/mdev = 0.035/0.041/0.048/0.006 ms\n")
        << "0.035/0.041/0.048/0.006 丢包 2/4";
    // The failure value already says that nothing came back.
    QTest::newRow("none answered")
        << pingOutput(QStringLiteral("000/999/999/0")) << "000/999/999/0";
    // BusyBox: three answered, but no deviation to show.
    QTest::newRow("no four times")
        << QByteArray("3 packets transmitted, 3 packets received, 0% packet loss\n"
                      "round-trip min/avg/max = 0.042/0.081/0.102 ms\n")
        << "000/999/999/0";
    QTest::newRow("no counts") << QByteArray("rtt min/avg/max/mdev = 1.0/2.0/3.0/0.5 ms\n")
                               << "1.0/2.0/3.0/0.5";
}

void TestResultText::of()
{
    QFETCH(QByteArray, output);
    QFETCH(QString, shown);
    QCOMPARE(ResultText::of(PingReading::fromOutput(output)), shown);
}

QTEST_APPLESS_MAIN(TestResultText)
#include "tst_resulttext.moc"
