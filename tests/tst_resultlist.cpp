// SPDX-License-Identifier: GPL-3.0-or-later
// Rows of the result list: what they paint, how they compare, and how the window shows them.
#include "app/startup.h"
#include "controls.h"
#include "list/multilistitem.h"
#include "list/multilistview.h"
#include "mainwindowprobe.h"
#include "testmain.h"
#include "testruns.h"
#include "window/mainwindow.h"

#include <QFontMetrics>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStackedWidget>
#include <QWindow>

#include <memory>

class TestResultList : public QObject
{
    Q_OBJECT

private slots:
    void background_data();
    void background();
    void foreground_data();
    void foreground();
    void sameAs_data();
    void sameAs();
    void listShowsColumnsAndRows();
    void listDrawnBeforeShownHasColumns();
    void lossFitsResultColumn();
    void changedRowRepaintsAlone();
    void rowsDieWithTheView();
};

namespace {
const QRect cell(0, 0, 200, 36);

QImage painted(const std::function<void(QPainter &)> &paint)
{
    QImage image(cell.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // A row that paints without setting its own opacity comes out at an alpha of about 8 of 255
    // and fails the checks for exact, opaque colour.
    painter.setOpacity(0.03); // how the view hands its painter in
    QFont font = painter.font();
    font.setPixelSize(20);
    painter.setFont(font);
    paint(painter);
    return image;
}

// Pixels of exactly `colour`, and the horizontal extent of all non-transparent pixels.
struct Ink
{
    int exact = 0;
    int inked = 0;
    // The first inked pixel replaces both start values through qMin and qMax; without any ink,
    // left stays greater than right.
    int left = INT_MAX;
    int right = -1;
};

Ink inkOf(const QImage &image, const QColor &colour)
{
    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() == 0)
                continue;
            ++ink.inked;
            ink.left = qMin(ink.left, x);
            ink.right = qMax(ink.right, x);
            // QColor::rgb() ignores the alpha, so it is tested separately; a faint pixel of the
            // right hue is ink but not exact.
            if (pixel.rgb() == colour.rgb() && pixel.alpha() == 255)
                ++ink.exact;
        }
    }
    return ink;
}

// Dark pixels of `image` in `region` (in the widget's own pixels, not the image's).
int darkPixels(const QImage &image, const QRect &region)
{
    int dark = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ++dark;
    return dark;
}

} // namespace

void TestResultList::background_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QString>("fill"); // empty: nothing painted
    // Odd positions carry the stripe, so 1 and 3 expect #D8D8D8 while 0, 2 and 4 must stay
    // unpainted. The selection colour takes the place of either.
    for (int position = 0; position < 5; ++position) {
        const QByteArray name = QByteArray::number(position);
        QTest::newRow(name + " plain")
            << position << false << (position % 2 ? QStringLiteral("#D8D8D8") : QString());
        QTest::newRow(name + " selected") << position << true << QStringLiteral("#2CA7F8");
    }
}

void TestResultList::background()
{
    QFETCH(int, position);
    QFETCH(bool, selected);
    QFETCH(QString, fill);
    MultiListItem row(QStringLiteral("223.5.5.5"), QStringLiteral("待测试"));
    const QImage image
        = painted([&](QPainter &p) { row.drawBackground(cell, &p, position, selected, true); });
    if (fill.isEmpty()) {
        QCOMPARE(inkOf(image, Qt::black).inked, 0);
    } else {
        const Ink ink = inkOf(image, QColor(fill));
        // All 200 x 36 = 7200 pixels must match at full alpha, so a gap at an edge fails just as a
        // leftover opacity does.
        QCOMPARE(ink.exact, cell.width() * cell.height());
    }
}

// Of the four columns tried, only 1 and 2 draw text. It is black, or white on a selected row, but
// a red set on the row wins over the selection for the result.
void TestResultList::foreground_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("red");
    QTest::addColumn<QString>("pen"); // empty: nothing drawn
    QTest::newRow("column 0") << 0 << false << false << QString();
    QTest::newRow("column 0 selected red") << 0 << true << true << QString();
    QTest::newRow("address") << 1 << false << false << "#000000";
    QTest::newRow("address selected") << 1 << true << false << "#FFFFFF";
    QTest::newRow("result") << 2 << false << false << "#000000";
    QTest::newRow("result red") << 2 << false << true << "#FF0000";
    QTest::newRow("result red selected") << 2 << true << true << "#FF0000";
    QTest::newRow("column 3") << 3 << false << false << QString();
}

void TestResultList::foreground()
{
    QFETCH(int, column);
    QFETCH(bool, selected);
    QFETCH(bool, red);
    QFETCH(QString, pen);
    MultiListItem row(QStringLiteral("114.114.114.114"), QStringLiteral("10.1/11.4/12.7/0.9"));
    if (red)
        row.setColor(true, Qt::red);
    const QImage image
        = painted([&](QPainter &p) { row.drawForeground(cell, &p, column, 3, selected, false); });
    if (pen.isEmpty()) {
        QCOMPARE(inkOf(image, Qt::black).inked, 0);
        return;
    }
    const Ink ink = inkOf(image, QColor(pen));
    // Antialiased edges are partly transparent and never exact; only the inside of the strokes
    // counts, hence the low minimum.
    QVERIFY2(ink.exact > 20, "text is not drawn in the pen colour at full opacity");
    if (selected && red)
        QCOMPARE(inkOf(image, Qt::white).exact, 0);
    // Left aligned inside a cell narrowed by 10 pixels on both sides.
    QVERIFY(ink.left >= 10 && ink.left <= 12);
    // The cell is 200 wide, so the text must end before x = 190. On the left, up to two pixels are
    // allowed for the space before the first glyph.
    QVERIFY(ink.right < cell.width() - 10);
}

// Each differing case changes one string only, so a comparison that ignored either the address or
// the result would fail here.
void TestResultList::sameAs_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("same");
    QTest::newRow("identical") << "223.5.5.5"
                               << "待测试" << true;
    QTest::newRow("other result") << "223.5.5.5"
                                  << "1.0/2.0/3.0/0.5" << false;
    QTest::newRow("other address") << "223.6.6.6"
                                   << "待测试" << false;
}

void TestResultList::sameAs()
{
    QFETCH(QString, address);
    QFETCH(QString, result);
    QFETCH(bool, same);
    MultiListItem row(QStringLiteral("223.5.5.5"), QStringLiteral("待测试"));
    MultiListItem other(address, result);
    QCOMPARE(row.sameAs(&other), same);
    QVERIFY(!row.sameAs(nullptr));
}

void TestResultList::listShowsColumnsAndRows()
{
    MainWindow window;
    const Controls controls(window);
    Startup::presentWindow(window);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    controls.pages->setCurrentWidget(controls.testPage);
    QVERIFY(window.minimumSize() == window.maximumSize());

    MultiListView *list = controls.list;
    // The outer columns take 300 pixels each and the middle one gets what is left: a list 900 wide
    // gives it x = 300 to 599. The minimum of 700 leaves it 100.
    QVERIFY2(list->width() >= 300 + 300 + 100, "the list is too narrow for its columns");
    const QImage image = list->grab().toImage();
    // Each column's title and each row's address and result must leave ink in its own region.
    const auto inkedIn = [&](const QRect &region) { return darkPixels(image, region); };
    const int width = image.width() / image.devicePixelRatio();
    QVERIFY2(inkedIn(QRect(0, 0, 300, 36)) > 0, "title of column 0");
    QVERIFY2(inkedIn(QRect(300, 0, width - 600, 36)) > 0, "title of column 1");
    QVERIFY2(inkedIn(QRect(width - 300, 0, 300, 36)) > 0, "title of column 2");
    QVERIFY2(inkedIn(QRect(300, 40, width - 600, 20)) > 0, "address of row 0");
    QVERIFY2(inkedIn(QRect(width - 300, 40, 300, 20)) > 0, "result of row 0");
    // Covers x = 5 to 284 below the titles, over several rows. Stripes are too light to count, so
    // only stray text or lines would.
    QCOMPARE(inkedIn(QRect(5, 40, 280, 200)), 0); // column 0 stays empty
}

void TestResultList::listDrawnBeforeShownHasColumns()
{
    // The columns are set up when the list is first shown or drawn; one drawn into a picture
    // without ever being shown must have them as well.
    MultiListView list;
    list.resize(900, 250);
    list.refreshItems({ new MultiListItem(QStringLiteral("127.0.0.1"), QStringLiteral("待测试")) });
    QVERIFY(!list.isVisible());
    const QImage image = list.grab().toImage();
    QVERIFY2(darkPixels(image, QRect(0, 0, 300, 36)) > 0, "title of column 0");
    QVERIFY2(darkPixels(image, QRect(300, 0, 300, 36)) > 0, "title of column 1");
    QVERIFY2(darkPixels(image, QRect(600, 0, 300, 36)) > 0, "title of column 2");
    QVERIFY2(darkPixels(image, QRect(300, 40, 300, 20)) > 0, "address of row 0");
    QVERIFY2(darkPixels(image, QRect(600, 40, 300, 20)) > 0, "result of row 0");
}

void TestResultList::lossFitsResultColumn()
{
    // A server of the usual kind, tens of milliseconds away, that lost two replies of three.
    MainWindow window;
    const Controls controls(window);
    Startup::presentWindow(window);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    controls.pages->setCurrentWidget(controls.testPage);
    MainWindowProbe(window).showResult(0, QStringLiteral("21.304/23.118/25.902/1.953"), 1);

    const QString shown = rowTexts(window).first();
    QCOMPARE(shown, QStringLiteral("21.304/23.118/25.902/1.953 丢包 2/3"));
    // The row draws in the list's font, in the result column less its margins.
    const int width = QFontMetrics(controls.list->font()).horizontalAdvance(shown);
    QVERIFY2(width <= 300 - 20, qPrintable(QString::number(width)));
}

void TestResultList::changedRowRepaintsAlone()
{
    MainWindow window;
    const Controls controls(window);
    MainWindowProbe probe(window);
    probe.setDnsList(loopbackServers(30));
    Startup::presentWindow(window);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    controls.pages->setCurrentWidget(controls.testPage);
    MultiListView *list = controls.list;
    QTRY_VERIFY(!rowsOf(window).at(2)->shownRect.isEmpty());
    QVERIFY(rowsOf(window).at(25)->shownRect.isEmpty()); // out of view

    struct PaintRecorder : QObject
    {
        QVector<QRect> painted;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                painted << static_cast<QPaintEvent *>(event)->rect();
            return false;
        }
    } paints;
    list->installEventFilter(&paints);
    // What the screen shows of a row is what the whole list drawn anew shows there.
    const auto screenShowsRow = [&](int row) {
        const QRect place = rowsOf(window).at(row)->shownRect;
        const QPoint at = list->mapTo(&window, place.topLeft());
        const QImage screen
            = window.windowHandle()
                  ->screen()
                  ->grabWindow(window.winId(), at.x(), at.y(), place.width(), place.height())
                  .toImage()
                  .convertToFormat(QImage::Format_RGB32);
        const QImage drawn = list->grab(place).toImage().convertToFormat(QImage::Format_RGB32);
        return !place.isEmpty() && screen == drawn;
    };

    // A row in view repaints its own place alone, at once, and the screen shows its result.
    probe.showResult(2, QStringLiteral("8.1/9.0/10.4/0.9"));
    QCOMPARE(paints.painted, QVector<QRect> { rowsOf(window).at(2)->shownRect });
    QVERIFY(screenShowsRow(2));

    // A row out of view repaints nothing, and shows its result once scrolled to.
    paints.painted.clear();
    probe.showResult(25, QStringLiteral("1.0/2.0/3.0/0.5"));
    QVERIFY(paints.painted.isEmpty());
    list->scrollToRow(25);
    QTRY_VERIFY(!rowsOf(window).at(25)->shownRect.isEmpty());
    QVERIFY(screenShowsRow(25));
    QVERIFY(rowsOf(window).at(2)->shownRect.isEmpty()); // scrolled out of view in turn
}

void TestResultList::rowsDieWithTheView()
{
    // The view frees the rows that a refresh replaces, and the last ones when it goes.
    std::unique_ptr<MultiListView> view(new MultiListView);
    const QPointer<MultiListItem> replaced
        = new MultiListItem(QStringLiteral("a"), QStringLiteral("b"));
    view->refreshItems({ replaced.data() });
    const QPointer<MultiListItem> last
        = new MultiListItem(QStringLiteral("c"), QStringLiteral("d"));
    view->refreshItems({ last.data() });
    // A QPointer turns null when its object is destroyed. Nothing returns to the event loop in
    // between, so the old row must be deleted within refreshItems() itself; a deleteLater() would
    // leave it alive here.
    QVERIFY(replaced.isNull());
    QVERIFY(!last.isNull());
    view.reset();
    QVERIFY(last.isNull());
}

VELTRAND_TEST_MAIN(TestResultList)
#include "tst_resultlist.moc"
