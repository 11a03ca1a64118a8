// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader says for a result: a row of the list, and the end of a run.
#include "core/spokentext.h"
#include "testruns.h"

#include <QTest>

// Checks the sentences a screen reader gets, made from an address and the summary text of its
// result. SpokenText::row speaks one server's row and SpokenText::runEnd the end of a run, and
// both read the same summary of four numbers between slashes. The whole sentence is compared, so
// punctuation and units count too.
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
// What a ping with the reply times `summary` gives, `replies` of its three requests answered.
PingReading readingOf(const QString &summary, int replies = 3)
{
    return PingReading::fromOutput(pingOutput(summary, replies));
}
} // namespace

void TestSpokenText::row_data()
{
    QTest::addColumn<QString>("summary"); // the row's text
    QTest::addColumn<int>("replies"); // a ping with these reply times gave it, or -1: it is shown
    QTest::addColumn<bool>("best");
    QTest::addColumn<QString>("spoken");

    const QString words = QStringLiteral("223.5.5.5，最优 8.112 毫秒，平均 9.034 毫秒，最差 10.457 "
                                         "毫秒，方差 0.961 毫秒");
    QTest::newRow("answered") << "8.112/9.034/10.457/0.961" << 3 << false << words;
    QTest::newRow("best") << "8.112/9.034/10.457/0.961" << 3 << true << words + "，最佳服务器";
    QTest::newRow("lost one") << "8.112/9.034/10.457/0.961" << 2 << false
                              << words + "，丢包 1 次，共 3 次";
    QTest::newRow("lost two, best")
        << "8.112/9.034/10.457/0.961" << 1 << true << words + "，丢包 2 次，共 3 次，最佳服务器";
    QTest::newRow("numbers ping writes without a digit")
        << ".5/1./2.0/.0" << 3 << false
        << "223.5.5.5，最优 .5 毫秒，平均 1. 毫秒，"
           "最差 2.0 毫秒，方差 .0 毫秒";
    QTest::newRow("a lone point is no number")
        << ".5/1./2.25/." << 3 << false << "223.5.5.5，.5/1./2.25/.";
    QTest::newRow("a lone point, and a loss")
        << ".5/1./2.25/." << 2 << false << "223.5.5.5，.5/1./2.25/.，丢包 1 次，共 3 次";
    QTest::newRow("silent") << "000/999/999/0" << 3 << false << "223.5.5.5，无应答";
    // A row told that it is the best says so, whatever it shows.
    QTest::newRow("silent and marked")
        << "000/999/999/0" << 3 << true << "223.5.5.5，无应答，最佳服务器";
    QTest::newRow("untested") << "待测试" << -1 << false << "223.5.5.5，待测试";
    QTest::newRow("not four numbers") << "1.0/2.0/3.0" << -1 << false << "223.5.5.5，1.0/2.0/3.0";
    QTest::newRow("not numbers") << "a/b/c/d" << -1 << false << "223.5.5.5，a/b/c/d";
}

void TestSpokenText::row()
{
    QFETCH(QString, summary);
    QFETCH(int, replies);
    QFETCH(bool, best);
    QFETCH(QString, spoken);
    const std::optional<PingReading> reading
        = replies >= 0 ? std::optional(readingOf(summary, replies)) : std::nullopt;
    QCOMPARE(SpokenText::row(QStringLiteral("223.5.5.5"), summary, reading, best), spoken);
}

void TestSpokenText::runEnd_data()
{
    QTest::addColumn<QString>("summary");
    QTest::addColumn<int>("replies");
    QTest::addColumn<QString>("spoken");
    QTest::newRow("answered") << "8.112/9.034/10.457/0.961" << 3
                              << "测试完成，最佳服务器 223.5.5.5，平均 9.034 毫秒";
    // The end of a run tells the best server, not its loss: the row does.
    QTest::newRow("best lost one")
        << "8.112/9.034/10.457/0.961" << 2 << "测试完成，最佳服务器 223.5.5.5，平均 9.034 毫秒";
    QTest::newRow("none answered")
        << "000/999/999/0" << 3 << "测试完成，没有服务器应答，可能是本网络屏蔽了 ping";
}

void TestSpokenText::runEnd()
{
    QFETCH(QString, summary);
    QFETCH(int, replies);
    QFETCH(QString, spoken);
    QCOMPARE(SpokenText::runEnd(QStringLiteral("223.5.5.5"), readingOf(summary, replies)), spoken);
}

QTEST_APPLESS_MAIN(TestSpokenText)
#include "tst_spokentext.moc"
