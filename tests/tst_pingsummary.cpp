// The average that the best-server choice reads from a summary.
#include "window/pingsummary.h"

#include <QTest>

class TestPingSummary : public QObject
{
    Q_OBJECT

private slots:
    void average_data();
    void average();
};

void TestPingSummary::average_data()
{
    QTest::addColumn<QString>("summary");
    QTest::addColumn<double>("average");
    QTest::newRow("four numbers") << QStringLiteral("10.123/11.456/12.789/0.987") << 11.456;
    QTest::newRow("failure value") << PingSummary::failureValue() << 999.0;
    QTest::newRow("points only") << QStringLiteral("./././.") << 0.0;
    QTest::newRow("one field") << QStringLiteral("1.5") << 0.0;
    // More digits than a double holds: not a number either, so not infinity.
    QTest::newRow("too large")
        << QStringLiteral("0.1/%1.5/0.3/0.0").arg(QString(400, QLatin1Char('9'))) << 0.0;
}

void TestPingSummary::average()
{
    QFETCH(QString, summary);
    QFETCH(double, average);
    QCOMPARE(PingSummary::average(summary), average);
}

QTEST_APPLESS_MAIN(TestPingSummary)
#include "tst_pingsummary.moc"
