// SPDX-License-Identifier: GPL-3.0-or-later
// The colours a row of the result list is drawn in, in the light and the dark theme: its ground,
// its text and the best server's red, every text readable on its row in the dark theme.
#include "common/theme.h"
#include "list/rowcolours.h"

#include <DGuiApplicationHelper>

#include <QTest>

DGUI_USE_NAMESPACE

class TestRowColours : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void rowColours_data();
    void rowColours();
};

void TestRowColours::cleanup()
{
    DGuiApplicationHelper::instance()->setPaletteType(DGuiApplicationHelper::LightType);
}

void TestRowColours::rowColours_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("selected");
    // The light theme's fixed colours; in the dark theme "base", "stripe" or "highlight" of the
    // palette, the text whatever reads on it.
    QTest::addColumn<QString>("ground"); // empty: the row is not filled
    QTest::addColumn<QColor>("text");

    QTest::newRow("light, first row") << false << 0 << false << QString() << QColor("#000000");
    QTest::newRow("light, striped row") << false << 1 << false << "#D8D8D8" << QColor("#000000");
    QTest::newRow("light, third row") << false << 2 << false << QString() << QColor("#000000");
    QTest::newRow("light, selected") << false << 0 << true << "#2CA7F8" << QColor("#FFFFFF");
    QTest::newRow("light, selected striped row")
        << false << 3 << true << "#2CA7F8" << QColor("#FFFFFF");
    QTest::newRow("dark, first row") << true << 0 << false << "base" << QColor();
    QTest::newRow("dark, striped row") << true << 1 << false << "stripe" << QColor();
    QTest::newRow("dark, third row") << true << 2 << false << "base" << QColor();
    QTest::newRow("dark, selected") << true << 0 << true << "highlight" << QColor();
    QTest::newRow("dark, selected striped row") << true << 3 << true << "highlight" << QColor();
}

void TestRowColours::rowColours()
{
    QFETCH(bool, dark);
    QFETCH(int, index);
    QFETCH(bool, selected);
    QFETCH(QString, ground);
    QFETCH(QColor, text);

    DGuiApplicationHelper::instance()->setPaletteType(dark ? DGuiApplicationHelper::DarkType
                                                           : DGuiApplicationHelper::LightType);
    QCOMPARE(Theme::isDark(), dark);
    const RowColours colours = ::rowColours(index, selected);
    const QColor red(Qt::red);
    if (!dark) {
        QCOMPARE(colours.ground, ground.isEmpty() ? QColor() : QColor(ground));
        QCOMPARE(colours.text, text);
        // The best row's red as it is.
        QVERIFY(!colours.keepReadable);
        QCOMPARE(colours.textFor(red), red);
        return;
    }

    // DTK's dark palette, whose ground is dark; every row is filled with it, so that no window
    // ground shows through a row.
    const QPalette palette = Theme::palette();
    const QColor base = palette.color(QPalette::Base);
    QVERIFY2(Theme::contrastRatio(base, Qt::black) < 3, qPrintable(base.name()));
    const QColor expected = ground == QLatin1String("highlight")
        ? palette.color(QPalette::Highlight)
        : ground == QLatin1String("stripe") ? Theme::mixed(base, palette.color(QPalette::Text), 0.1)
                                            : base;
    QCOMPARE(colours.ground, expected);
    if (ground == QLatin1String("stripe"))
        QVERIFY(colours.ground != base);
    QVERIFY2(Theme::contrastRatio(colours.text, colours.ground) >= 4.5,
             qPrintable(colours.text.name() + QStringLiteral(" on ") + colours.ground.name()));
    QVERIFY(colours.keepReadable);
    const QColor ownText = colours.textFor(red);
    QVERIFY2(Theme::contrastRatio(ownText, colours.ground) >= 4.5,
             qPrintable(ownText.name() + QStringLiteral(" on ") + colours.ground.name()));
}

QTEST_MAIN(TestRowColours)
#include "tst_rowcolours.moc"
