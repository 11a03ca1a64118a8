// SPDX-License-Identifier: GPL-3.0-or-later
// The arithmetic of readable colours: the contrast of two colours, a mix of two, and the nearest
// colour that reads on a ground.
#include "common/theme.h"

#include <QTest>

// Checks the colour arithmetic of Theme against tables of fixed figures. Qt Test runs a slot
// ending in _data first to fill a table, then calls the slot of the same name once per row, which
// fetches its columns by name. The slots share no state. The last test leans on what the other two
// check: it measures with contrastRatio and repeats the search with mixed, so when several fail,
// start with the first two.
class TestThemeColours : public QObject
{
    Q_OBJECT

private slots:
    void contrastRatio_data();
    void contrastRatio();
    void mixed_data();
    void mixed();
    void readableOn_data();
    void readableOn();
};

void TestThemeColours::contrastRatio_data()
{
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<double>("ratio");
    // Figures from the WCAG definition of relative luminance.
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    // Swapping the two must not change the ratio: the lighter colour is the numerator whichever
    // comes first.
    QTest::newRow("white on black") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
    QTest::newRow("the same colour") << QColor("#2CA7F8") << QColor("#2CA7F8") << 1.0;
    // This row and the next straddle the 4.5 that readableOn must reach.
    QTest::newRow("the lightest grey that reads on white")
        << QColor("#767676") << QColor(Qt::white) << 4.542;
    QTest::newRow("one step lighter, too light") << QColor("#777777") << QColor(Qt::white) << 4.478;
    // Red has a luminance of 0.2126, and the definition adds 0.05 to both sides: 1.05 / 0.2626 =
    // 3.998 on white, 0.2626 / 0.05 = 5.252 on black.
    QTest::newRow("red on white") << QColor(Qt::red) << QColor(Qt::white) << 3.998;
    QTest::newRow("red on black") << QColor(Qt::red) << QColor(Qt::black) << 5.252;
    // Blue weighs least of the three channels.
    QTest::newRow("blue on black") << QColor(Qt::blue) << QColor(Qt::black) << 2.444;
}

void TestThemeColours::contrastRatio()
{
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(double, ratio);
    const double measured = Theme::contrastRatio(a, b);
    // The figures in the table are rounded to three decimals, hence a tolerance.
    QVERIFY2(qAbs(measured - ratio) < 0.001, qPrintable(QString::number(measured)));
}

void TestThemeColours::mixed_data()
{
    QTest::addColumn<QColor>("from");
    QTest::addColumn<QColor>("to");
    QTest::addColumn<double>("share");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("none of the other")
        << QColor("#2CA7F8") << QColor(Qt::black) << 0.0 << QColor("#2CA7F8");
    QTest::newRow("all of the other")
        << QColor("#2CA7F8") << QColor(Qt::black) << 1.0 << QColor(Qt::black);
    // Half of 255 is 127.5, so 127 and 128 both pass.
    QTest::newRow("half way to white")
        << QColor(Qt::black) << QColor(Qt::white) << 0.5 << QColor(128, 128, 128);
    QTest::newRow("a tenth towards the text")
        << QColor(40, 40, 40) << QColor(240, 240, 240) << 0.1 << QColor(60, 60, 60);
    // Red falls by a quarter of 200, green rises by as much, and blue, equal in both, stays.
    QTest::newRow("each channel on its own")
        << QColor(200, 0, 100) << QColor(0, 200, 100) << 0.25 << QColor(150, 50, 100);
}

void TestThemeColours::mixed()
{
    QFETCH(QColor, from);
    QFETCH(QColor, to);
    QFETCH(double, share);
    QFETCH(QColor, expected);
    const QColor mix = Theme::mixed(from, to, share);
    // To within the rounding of eight bits a channel.
    QVERIFY2(qAbs(mix.red() - expected.red()) <= 1 && qAbs(mix.green() - expected.green()) <= 1
                 && qAbs(mix.blue() - expected.blue()) <= 1,
             qPrintable(mix.name() + QStringLiteral(" for ") + expected.name()));
}

void TestThemeColours::readableOn_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QColor>("ground");
    QTest::addColumn<bool>("kept"); // already readable: the colour itself
    QTest::addColumn<QColor>("towards"); // else what it is mixed with
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << true << QColor();
    QTest::newRow("red on black") << QColor(Qt::red) << QColor(Qt::black) << true << QColor();
    QTest::newRow("red on white") << QColor(Qt::red) << QColor(Qt::white) << false
                                  << QColor(Qt::black);
    QTest::newRow("red on a dark stripe")
        << QColor(Qt::red) << QColor(60, 60, 60) << false << QColor(Qt::white);
    // Only black will do here: white on this grey reaches 4.478, just short of 4.5, while black
    // reaches about 4.69.
    QTest::newRow("grey on its own grey")
        << QColor(119, 119, 119) << QColor(119, 119, 119) << false << QColor(Qt::black);
    QTest::newRow("dark text on a dark ground")
        << QColor(50, 50, 50) << QColor(30, 30, 30) << false << QColor(Qt::white);
}

void TestThemeColours::readableOn()
{
    QFETCH(QColor, colour);
    QFETCH(QColor, ground);
    QFETCH(bool, kept);
    QFETCH(QColor, towards);
    const QColor readable = Theme::readableOn(colour, ground);
    QVERIFY2(Theme::contrastRatio(readable, ground) >= 4.5, qPrintable(readable.name()));
    if (kept) {
        QCOMPARE(readable, colour);
        return;
    }
    // The least mix of the colour with white or black, in steps of a twentieth, that reads.
    int step = 1;
    // The comparison is exact, so readable must be the very colour that mixed gives for one of
    // these shares. Step 20 means that none of the 19 matched, which leaves only the pure white or
    // black.
    while (step < 20 && Theme::mixed(colour, towards, step / 20.0) != readable)
        ++step;
    QVERIFY2(step < 20 || readable == towards, qPrintable(readable.name()));
    // One step less must still fail, which proves the mix is the least. At step 1 this is share 0,
    // the colour itself.
    QVERIFY(Theme::contrastRatio(Theme::mixed(colour, towards, (step - 1) / 20.0), ground) < 4.5);
}

QTEST_APPLESS_MAIN(TestThemeColours)
#include "tst_themecolours.moc"
