// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader says for a result: a row of the list, and the end of a run.
#include "core/spokentext.h"
#include "testruns.h"

#include <QTest>

class TestSpokenText : public QObject
{
    Q_OBJECT

private slots:
    void row_data();
    void row();
    void runEnd_data();
    void runEnd();
};

namespace {
// What a ping with the reply times `summary` gives.
PingReading readingOf(const QString &summary)
{
    return PingReading::fromOutput(pingOutput(summary));
}
} // namespace

void TestSpokenText::row_data()
{
    QTest::addColumn<QString>("summary"); // the row's text
    QTest::addColumn<bool>("measured"); // a ping with these reply times gave it, else it is shown
    QTest::addColumn<bool>("best");
    QTest::addColumn<QString>("spoken");

    const QString words = QStringLiteral("223.5.5.5，最优 8.112 毫秒，平均 9.034 毫秒，最差 10.457 "
                                         "毫秒，方差 0.961 毫秒");
    QTest::newRow("answered") << "8.112/9.034/10.457/0.961" << true << false << words;
    QTest::newRow("best") << "8.112/9.034/10.457/0.961" << true << true << words + "，最佳服务器";
    QTest::newRow("numbers ping writes without a digit")
        << ".5/1./2.0/.0" << true << false
        << "223.5.5.5，最优 .5 毫秒，平均 1. 毫秒，"
           "最差 2.0 毫秒，方差 .0 毫秒";
    QTest::newRow("a lone point is no number")
        << ".5/1./2.25/." << true << false << "223.5.5.5，.5/1./2.25/.";
    QTest::newRow("silent") << "000/999/999/0" << true << false << "223.5.5.5，无应答";
    // Only when no server answered is a silent one the best; the row says what it shows.
    QTest::newRow("silent and marked")
        << "000/999/999/0" << true << true << "223.5.5.5，无应答，最佳服务器";
    QTest::newRow("untested") << "待测试" << false << false << "223.5.5.5，待测试";
    QTest::newRow("not four numbers")
        << "1.0/2.0/3.0" << false << false << "223.5.5.5，1.0/2.0/3.0";
    QTest::newRow("not numbers") << "a/b/c/d" << false << false << "223.5.5.5，a/b/c/d";
}

void TestSpokenText::row()
{
    QFETCH(QString, summary);
    QFETCH(bool, measured);
    QFETCH(bool, best);
    QFETCH(QString, spoken);
    const std::optional<PingReading> reading
        = measured ? std::optional(readingOf(summary)) : std::nullopt;
    QCOMPARE(SpokenText::row(QStringLiteral("223.5.5.5"), summary, reading, best), spoken);
}

void TestSpokenText::runEnd_data()
{
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("spoken");
    QTest::newRow("answered") << "8.112/9.034/10.457/0.961"
                              << "测试完成，最佳服务器 223.5.5.5，平均 9.034 毫秒";
    QTest::newRow("none answered") << "000/999/999/0"
                                   << "测试完成，没有服务器应答";
}

void TestSpokenText::runEnd()
{
    QFETCH(QString, summary);
    QFETCH(QString, spoken);
    QCOMPARE(SpokenText::runEnd(QStringLiteral("223.5.5.5"), readingOf(summary)), spoken);
}

QTEST_APPLESS_MAIN(TestSpokenText)
#include "tst_spokentext.moc"
