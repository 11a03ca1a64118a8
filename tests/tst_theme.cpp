// SPDX-License-Identifier: GPL-3.0-or-later
// The light and the dark theme: the rows' colours, their contrast, and the icon on both.
#include "app/startup.h"
#include "list/multilistitem.h"
#include "mainwindowprobe.h"
#include "testmain.h"

#include <DAboutDialog>
#include <DGuiApplicationHelper>

#include <QHash>
#include <QImage>

#include <cmath>
#include <memory>

DGUI_USE_NAMESPACE

class TestTheme : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void rowsFollowTheTheme();
    void iconsStayVisible_data();
    void iconsStayVisible();
};

namespace {
const int bestRow = 1; // a striped row
const int selectedRow = 0;
const int rowCount = 5;

// Relative luminance and contrast ratio as WCAG 2 defines them.
double luminance(QRgb rgb)
{
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(rgb)) + 0.7152 * linear(qGreen(rgb)) + 0.0722 * linear(qBlue(rgb));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// One row of the grabbed list: its most frequent colour (the ground), and the colour that stands
// out most from it (the core of the glyphs).
struct Row
{
    QRgb ground = 0;
    QRgb ink = 0;
    double contrast = 1;
};

Row rowIn(const QImage &image, const QRect &area)
{
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000];
    Row row;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            row.ground = it.key();
        }
    }
    row.ink = row.ground;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (contrast(it.key(), row.ground) > row.contrast) {
            row.contrast = contrast(it.key(), row.ground);
            row.ink = it.key();
        }
    }
    return row;
}

int pixelsOf(const QImage &image, const QRect &area, QRgb colour)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += (image.pixel(x, y) | 0xff000000) == colour;
    return count;
}

QString describe(int index, const Row &row)
{
    return QStringLiteral("row %1: ink %2 on %3, %4:1")
        .arg(index)
        .arg(QColor(row.ink).name(), QColor(row.ground).name())
        .arg(row.contrast, 0, 'f', 2);
}
} // namespace

void TestTheme::init()
{
    DGuiApplicationHelper::instance()->setPaletteType(DGuiApplicationHelper::LightType);
}

void TestTheme::cleanup()
{
    DGuiApplicationHelper::instance()->setPaletteType(DGuiApplicationHelper::LightType);
}

void TestTheme::rowsFollowTheTheme()
{
    MainWindow window;
    MainWindowProbe probe(window);
    Startup::presentWindow(window);
    probe.ui()->stackedWidget->setCurrentIndex(1);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    MultiListView *list = probe.listView();
    for (int i = 0; i < rowCount; ++i)
        probe.setItemResult(i, QStringLiteral("10.1/12.2/14.3/1.5"));
    probe.setBestIndex(bestRow);
    probe.colorBestItem(true, Qt::red);
    list->selectFirstItem();

    // Rows are as high as the light theme's stripe of row 1.
    QImage image = list->grab().toImage();
    int stripeTop = -1;
    int stripeBottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        if (image.pixel(5, y) == 0xffd8d8d8) {
            stripeTop = stripeTop < 0 ? y : stripeTop;
            stripeBottom = y;
        } else if (stripeTop >= 0) {
            break;
        }
    }
    const int rowHeight = stripeBottom - stripeTop + 1;
    QVERIFY2(rowHeight > 10, "no stripe on row 1");
    const int firstTop = stripeTop - rowHeight;
    const auto rowArea = [&](int index) {
        // Inside the view's one-pixel border.
        return QRect(300, firstTop + index * rowHeight, image.width() - 302, rowHeight);
    };

    // Light: exactly the fixed colours.
    for (int i = 0; i < rowCount; ++i) {
        const Row row = rowIn(image, rowArea(i));
        QRgb ground = i == selectedRow ? 0xff2ca7f8 : i % 2 ? 0xffd8d8d8 : row.ground;
        QRgb ink = i == bestRow ? 0xffff0000 : i == selectedRow ? 0xffffffff : 0xff000000;
        QVERIFY2(row.ground == ground && pixelsOf(image, rowArea(i), ink) > 20,
                 qPrintable(describe(i, row)));
    }

    // Dark: the rows repaint by themselves, each text readable on its ground.
    int paints = 0;
    struct Counter : QObject
    {
        int &paints;
        explicit Counter(int &count)
            : paints(count)
        {
        }
        bool eventFilter(QObject *, QEvent *event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter(paints);
    list->installEventFilter(&counter);
    DGuiApplicationHelper::instance()->setPaletteType(DGuiApplicationHelper::DarkType);
    QTRY_VERIFY2(paints > 0, "the list did not repaint for the dark theme");
    list->removeEventFilter(&counter);

    image = list->grab().toImage();
    QRgb grounds[rowCount];
    for (int i = 0; i < rowCount; ++i) {
        const Row row = rowIn(image, rowArea(i));
        grounds[i] = row.ground;
        QVERIFY2(row.contrast >= 4.5, qPrintable(describe(i, row)));
        if (i != selectedRow)
            QVERIFY2(luminance(row.ground) < 0.1, qPrintable(describe(i, row)));
        if (i == bestRow) {
            QVERIFY2(qRed(row.ink) > qGreen(row.ink) + 60 && qRed(row.ink) > qBlue(row.ink) + 60,
                     qPrintable("the best row is not red: " + describe(i, row)));
        }
    }
    QVERIFY2(grounds[1] != grounds[2] && grounds[3] != grounds[4], "no stripes");
    QCOMPARE(grounds[1], grounds[3]);
    QCOMPARE(grounds[2], grounds[4]);
    QVERIFY(grounds[selectedRow] != grounds[2]);

    // And back.
    DGuiApplicationHelper::instance()->setPaletteType(DGuiApplicationHelper::LightType);
    image = list->grab().toImage();
    QCOMPARE(rowIn(image, rowArea(1)).ground, 0xffd8d8d8);
    QVERIFY(pixelsOf(image, rowArea(1), 0xffff0000) > 20);
    QVERIFY(pixelsOf(image, rowArea(2), 0xff000000) > 20);
}

void TestTheme::iconsStayVisible_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TestTheme::iconsStayVisible()
{
    QFETCH(bool, dark);
    const QImage outline = QImage(QStringLiteral(":/icon/resource/icon/veltrand.png"))
                               .convertToFormat(QImage::Format_ARGB32);
    auto *app = qobject_cast<DApplication *>(qApp);
    Startup::describeApplication(*app);
    const std::unique_ptr<DAboutDialog> about(Startup::createAboutDialog(*app));
    MainWindow window;
    DGuiApplicationHelper::instance()->setPaletteType(dark ? DGuiApplicationHelper::DarkType
                                                           : DGuiApplicationHelper::LightType);
    // In the dark theme, the window and the about dialog show them on the dark window colour.
    const QRgb ground = DGuiApplicationHelper::standardPalette(DGuiApplicationHelper::DarkType)
                            .color(QPalette::Window)
                            .rgb();

    const QImage icon
        = window.windowIcon().pixmap(50).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage logo = about->companyLogo()->toImage().convertToFormat(QImage::Format_ARGB32);
    for (const QImage &shown : { icon, logo }) {
        QCOMPARE(shown.size(), outline.size());
        if (!dark) {
            QCOMPARE(shown, outline);
            continue;
        }
        // The same outline, drawn in a colour that stands out from the dark ground.
        int drawn = 0;
        for (int y = 0; y < outline.height(); ++y) {
            for (int x = 0; x < outline.width(); ++x) {
                QCOMPARE(qAlpha(shown.pixel(x, y)), qAlpha(outline.pixel(x, y)));
                if (qAlpha(outline.pixel(x, y)) == 255) {
                    ++drawn;
                    QVERIFY2(contrast(shown.pixel(x, y), ground) >= 4.5,
                             qPrintable(QColor(shown.pixel(x, y)).name()));
                }
            }
        }
        QVERIFY(drawn > 100);
    }
}

VELTRAND_TEST_MAIN(TestTheme)
#include "tst_theme.moc"
