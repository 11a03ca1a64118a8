// SPDX-License-Identifier: GPL-3.0-or-later
// The light and the dark theme: the rows' colours, the contrast of every text, and the icon on
// both.
#include "app/startup.h"
#include "common/readablelinks.h"
#include "controls.h"
#include "list/multilistitem.h"
#include "list/multilistview.h"
#include "mainwindowprobe.h"
#include "testmain.h"

#include <DAboutDialog>
#include <DGuiApplicationHelper>
#include <QStackedWidget>

#include <QAbstractButton>
#include <QComboBox>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>

#include <cmath>

// Checks by pixels and by text that the window, its list, its links and its icon stay readable in
// the light and the dark theme. The theme is one setting for the whole application, so it is put
// back to light around each test. Widgets are grabbed into images, a row's ground and ink are read
// off by counting colours, and their contrast ratio is compared with the usual limits: 4.5 for
// text and 3 for graphics. The about dialog belongs to the application, so the tests share it and
// create it only if none exists.
DGUI_USE_NAMESPACE

class TestTheme : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around each test and each data row, not once for the class.
    void init();
    void cleanup();
    void rowsFollowTheTheme();
    void iconsStayVisible_data();
    void iconsStayVisible();
    void iconReadsOnLightAndDarkPanels_data();
    void iconReadsOnLightAndDarkPanels();
    void readableLinks_data();
    void readableLinks();
    void darkTextsReadable();
};

namespace {
// Row 1 is odd and so striped, and row 0 is selected; rows 2 to 4 are left to show both plain
// grounds.
const int bestRow = 1; // a striped row
const int selectedRow = 0;
const int rowCount = 5;

// Relative luminance and contrast ratio as WCAG 2 defines them.
double luminance(QRgb rgb)
{
    // Turns a channel of 0 to 255 into linear light between 0 and 1. Channels up to 10 take the
    // straight branch, as 10/255 is about 0.0392. Weighted and added, black gives 0 and white
    // gives 1.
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
    // The order of the two colours does not matter. Black and white give 1.05 / 0.05 = 21, equal
    // colours give 1, and the added 0.05 keeps the divisor above zero.
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// One row of the grabbed list: its most frequent colour (the ground), and the colour that stands
// out most from it (the core of the glyphs).
struct Row
{
    QRgb ground = 0;
    QRgb ink = 0;
    // 1 is the lowest possible ratio and stands for ink that is the same as the ground.
    double contrast = 1;
};

Row rowIn(const QImage &image, const QRect &area)
{
    // Alpha is forced to opaque while counting, so the keys can be compared with literals such as
    // 0xffd8d8d8. The loops include the last row and column, and the area must lie inside the
    // image.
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
    // Starts at the ground, so an area of one single colour ends with contrast 1 and fails a
    // readability check. The second pass cannot be merged with the first, since the ground is
    // known only after all the counting.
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
    // Counts exact matches only. The blended pixels at the edges of glyphs are left out, which is
    // why callers ask for a modest number of pixels.
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += (image.pixel(x, y) | 0xff000000) == colour;
    return count;
}

QString describe(int index, const Row &row)
{
    // Gives, for example, "row 0: ink #ffffff on #000000, 21.00:1".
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
    // Also runs after a failed test, so one that stopped in the dark theme does not hand it on.
    DGuiApplicationHelper::instance()->setPaletteType(DGuiApplicationHelper::LightType);
}

void TestTheme::rowsFollowTheTheme()
{
    MainWindow window;
    MainWindowProbe probe(window);
    const Controls controls(window);
    Startup::presentWindow(window);
    controls.pages->setCurrentWidget(controls.testPage);
    // Without a shown window there would be no ordinary repaint to wait for further down.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    MultiListView *list = controls.list;
    for (int i = 0; i < rowCount; ++i)
        probe.showResult(i, QStringLiteral("10.1/12.2/14.3/1.5"));
    probe.markBest(bestRow);
    list->selectFirstItem();

    // Rows are as high as the light theme's stripe of row 1.
    QImage image = list->grab().toImage();
    // Looks down one column near the left edge for the first run of the stripe colour and stops
    // where it ends, so that row 3's stripe is not joined to it. A stripe from y = 60 to 89 would
    // give a height of 30 and put row 0 at y = 30. Measuring avoids relying on font sizes.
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
    // With no stripe found both ends stay -1 and the height comes out as 1, so this check catches
    // that case as well.
    QVERIFY2(rowHeight > 10, "no stripe on row 1");
    const int firstTop = stripeTop - rowHeight;
    const auto rowArea = [&](int index) {
        // Inside the view's one-pixel border.
        return QRect(300, firstTop + index * rowHeight, image.width() - 302, rowHeight);
    };

    // Light: exactly the fixed colours.
    for (int i = 0; i < rowCount; ++i) {
        const Row row = rowIn(image, rowArea(i));
        // Selection comes before the stripe. Unselected even rows take the ground that was found,
        // so for them only the ink is tested here.
        QRgb ground = i == selectedRow ? 0xff2ca7f8 : i % 2 ? 0xffd8d8d8 : row.ground;
        // Being the best comes before being selected, so the best row's text is red whichever row
        // it is.
        QRgb ink = i == bestRow ? 0xffff0000 : i == selectedRow ? 0xffffffff : 0xff000000;
        QVERIFY2(row.ground == ground && pixelsOf(image, rowArea(i), ink) > 20,
                 qPrintable(describe(i, row)));
    }

    // Dark: the rows repaint by themselves, each text readable on its ground.
    int paints = 0;
    // Needs no Q_OBJECT, as it only overrides a virtual method. Returning false lets each event go
    // on to the list, which therefore still paints.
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
    // Installed after the first grab, because grabbing a widget paints it too and would satisfy
    // the wait below without any reaction to the theme.
    list->installEventFilter(&counter);
    DGuiApplicationHelper::instance()->setPaletteType(DGuiApplicationHelper::DarkType);
    QTRY_VERIFY2(paints > 0, "the list did not repaint for the dark theme");
    list->removeEventFilter(&counter);

    image = list->grab().toImage();
    QRgb grounds[rowCount];
    for (int i = 0; i < rowCount; ++i) {
        const Row row = rowIn(image, rowArea(i));
        grounds[i] = row.ground;
        // 4.5:1 is the WCAG minimum for text of normal size.
        QVERIFY2(row.contrast >= 4.5, qPrintable(describe(i, row)));
        // The selected row is left out because its highlight may be brighter than a dark ground.
        if (i != selectedRow)
            QVERIFY2(luminance(row.ground) < 0.1, qPrintable(describe(i, row)));
        if (i == bestRow) {
            // Asks for red to lead by more than 60 instead of a fixed value, so a lighter red
            // chosen for readability passes: (255, 100, 100) does, a grey does not.
            QVERIFY2(qRed(row.ink) > qGreen(row.ink) + 60 && qRed(row.ink) > qBlue(row.ink) + 60,
                     qPrintable("the best row is not red: " + describe(i, row)));
        }
    }
    // Neighbours must differ, and below, rows of the same parity must match. Row 0 is missing from
    // these because the selection covers its ground.
    QVERIFY2(grounds[1] != grounds[2] && grounds[3] != grounds[4], "no stripes");
    QCOMPARE(grounds[1], grounds[3]);
    QCOMPARE(grounds[2], grounds[4]);
    // Row 2 has the plain ground that row 0 would have if it were not selected.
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
    // The icon reads on either ground as it is: the window and the about dialog show it unchanged
    // in both themes.
    QFETCH(bool, dark);
    const QImage picture = QImage(QStringLiteral(":/icon/resource/icon/veltrand.png"))
                               .convertToFormat(QImage::Format_ARGB32);
    auto *app = qobject_cast<DApplication *>(qApp);
    // Comes before the dialog is created, so that the dialog can be built from the application's
    // details.
    Startup::describeApplication(*app);
    // Made as About makes it, and kept by the application: DTK frees a deleted one only in part.
    if (!app->aboutDialog())
        app->setAboutDialog(Startup::createAboutDialog(*app));
    DAboutDialog *about = app->aboutDialog();
    // Window and dialog both exist before the theme is set, so an icon swapped in reaction to the
    // change would be caught.
    MainWindow window;
    DGuiApplicationHelper::instance()->setPaletteType(dark ? DGuiApplicationHelper::DarkType
                                                           : DGuiApplicationHelper::LightType);
    // As pixmaps hold them: premultiplied.
    const auto asShown = [](const QPixmap &pixmap) {
        // Premultiplying rounds the colours of translucent pixels. Sending both sides through the
        // same conversion keeps that rounding from counting as a difference.
        return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    // The picture is 50 pixels wide and high, as the icon test below checks, so asking for 50
    // involves no scaling.
    QCOMPARE(asShown(window.windowIcon().pixmap(50)), asShown(QPixmap::fromImage(picture)));
    QCOMPARE(asShown(*about->companyLogo()), asShown(QPixmap::fromImage(picture)));
}

void TestTheme::iconReadsOnLightAndDarkPanels_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("size");
    QTest::newRow("window") << QStringLiteral(":/icon/resource/icon/veltrand.png") << 50;
    for (int size : { 16, 22, 24, 32, 48, 64, 128, 256 }) {
        // arg() replaces both occurrences of %1, so 48 gives the directory 48x48.
        const QString file
            = QStringLiteral(VELTRAND_ICON_DIR "/hicolor/%1x%1/apps/veltrand.png").arg(size);
        QTest::newRow(qPrintable(QStringLiteral("installed %1").arg(size))) << file << size;
    }
}

void TestTheme::iconReadsOnLightAndDarkPanels()
{
    QFETCH(QString, file);
    QFETCH(int, size);
    const QImage icon = QImage(file).convertToFormat(QImage::Format_ARGB32);
    // An image that could not be loaded has size 0 by 0 and fails here, before any pixel is read.
    QCOMPARE(icon.size(), QSize(size, size));
    // Panels and window grounds of both themes. On each, the icon's shape shows: where it meets
    // the clear ground around it, what it draws stands out from the ground by 3:1 at least, as a
    // graphic must.
    const auto drawn = [&](int x, int y) {
        // Points outside the image count as not drawn, so a shape that touches the border has an
        // edge there. The limit of 224 out of 255 leaves out the soft, half transparent rim, whose
        // colour is mostly the ground's.
        return icon.rect().contains(x, y) && qAlpha(icon.pixel(x, y)) >= 224;
    };
    for (const QRgb ground : { 0xffffffff, 0xfff8f8f8, 0xff252525, 0xff202020, 0xff000000 }) {
        QImage shown(icon.size(), QImage::Format_ARGB32);
        shown.fill(ground);
        // The temporary painter is destroyed at the end of this statement, which finishes the
        // drawing before the pixels are read.
        QPainter(&shown).drawImage(0, 0, icon);
        int edge = 0;
        int standingOut = 0;
        for (int y = 0; y < icon.height(); ++y) {
            for (int x = 0; x < icon.width(); ++x) {
                // Skips undrawn pixels and those whose four direct neighbours are all drawn; what
                // is left is the outline.
                if (!drawn(x, y)
                    || (drawn(x - 1, y) && drawn(x + 1, y) && drawn(x, y - 1) && drawn(x, y + 1)))
                    continue;
                ++edge;
                standingOut += contrast(shown.pixel(x, y), ground) >= 3;
            }
        }
        // An icon with no outline would pass the next check as 0 of 0, so a minimum length is
        // asked for first.
        QVERIFY2(edge > size, qPrintable(QString::number(edge)));
        // Nine tenths in whole numbers: of 200 edge pixels, 180 must stand out.
        QVERIFY2(standingOut >= edge * 9 / 10,
                 qPrintable(QStringLiteral("on %1 only %2 of %3 pixels of its edge stand out")
                                .arg(QColor(ground).name())
                                .arg(standingOut)
                                .arg(edge)));
    }
}

void TestTheme::readableLinks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("ground");
    QTest::addColumn<QString>("readable");
    // The application's link colour here: #0082fa, 4.1:1 on #252525.
    QTest::newRow("in the link colour")
        << "by <a href=\"x\">Dns icon</a> ok"
        << "#252525"
        << "by <a style=\"color: #1a8ffb\" href=\"x\">Dns icon</a> ok";
    QTest::newRow("in its own colour")
        << "<a href='x' style='font-size:13px; color: #004EE5;'>site</a>"
        << "#252525"
        << "<a href='x' style='font-size:13px; color: #598cee;'>site</a>";
    QTest::newRow("two")
        << "<a href=a>1</a>, <A href=b>2</A>"
        << "#252525"
        << "<a style=\"color: #1a8ffb\" href=a>1</a>, <A style=\"color: #1a8ffb\" href=b>2</A>";
    // The colour stays the same, but it is written back in lower case, so the text is not
    // identical to the input.
    QTest::newRow("readable already") << "<a href='x' style='color: #004EE5'>site</a>"
                                      << "#f8f8f8"
                                      << "<a href='x' style='color: #004ee5'>site</a>";
    // The address tag begins with the same letter as a link tag and must be left alone.
    QTest::newRow("no link") << "<b>abbr</b> <address>x</address>"
                             << "#252525"
                             << "<b>abbr</b> <address>x</address>";
}

void TestTheme::readableLinks()
{
    QFETCH(QString, text);
    QFETCH(QString, ground);
    QFETCH(QString, readable);
    // The link colour is passed in, so the expected texts do not depend on the palette of the
    // machine.
    QCOMPARE(ReadableLinks::readableText(text, QColor("#0082fa"), QColor(ground)), readable);
}

void TestTheme::darkTextsReadable()
{
    // As on a desktop with DTK's integration, which gives every window the dark palette.
    const QPalette dark = DGuiApplicationHelper::standardPalette(DGuiApplicationHelper::DarkType);
    auto *app = qobject_cast<DApplication *>(qApp);
    // A dialog replaced here would be freed only by an event loop that no longer runs.
    if (!app->aboutDialog()) {
        Startup::describeApplication(*app);
        app->setAboutDialog(Startup::createAboutDialog(*app));
    }
    MainWindow window;
    const Controls controls(window);
    DAboutDialog *about = app->aboutDialog();
    QLabel *website = about->findChild<QLabel *>(QStringLiteral("WebsiteLabel"));
    // The label is found by the object name it has inside DTK's dialog, so this stops the test if
    // there is no such label.
    QVERIFY(website);
    // Both texts are saved while the theme is still light, for the comparison at the end.
    const QString lightWebsite = website->text();
    QLabel *intro = controls.intro;
    const QString lightIntro = intro->text();
    DGuiApplicationHelper::instance()->setPaletteType(DGuiApplicationHelper::DarkType);
    // The theme type alone is not relied on: both top-level windows get the palette explicitly,
    // and their labels inherit it.
    window.setPalette(dark);
    about->setPalette(dark);
    Startup::presentWindow(window);
    controls.pages->setCurrentWidget(controls.testPage);
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The column titles, over the window's ground.
    MultiListView *list = controls.list;
    // A strip at the top of the list, two pixels inside its edges, where the titles are drawn.
    const Row titles = rowIn(list->grab().toImage(), QRect(2, 2, list->width() - 4, 32));
    QVERIFY2(luminance(titles.ground) < 0.1, qPrintable(describe(0, titles)));
    QVERIFY2(titles.contrast >= 4.5, qPrintable(describe(0, titles)));

    // The intro text's link and the about dialog's website: rich text draws each link in the
    // colour its style gives, or else in the application's link colour.
    const auto linkColours = [](const QString &text) {
        QList<QColor> colours;
        // The word boundary keeps tags such as abbr from matching, and the match ends at the tag's
        // closing bracket, so a colour elsewhere in the text is not picked up.
        const QRegularExpression anchor(QStringLiteral("<a\\b[^>]*>"),
                                        QRegularExpression::CaseInsensitiveOption);
        const QRegularExpression colour(QStringLiteral("color:\\s*(#[0-9A-Fa-f]{6})"));
        QRegularExpressionMatchIterator it = anchor.globalMatch(text);
        while (it.hasNext()) {
            // A tag with several colours would give its first one.
            const QRegularExpressionMatch own = colour.match(it.next().captured(0));
            colours << (own.hasMatch() ? QColor(own.captured(1))
                                       : QGuiApplication::palette().color(QPalette::Link));
        }
        return colours;
    };
    for (QLabel *label : { intro, website }) {
        const QList<QColor> colours = linkColours(label->text());
        // One link is expected in each label. This also guards the call to first() below, which
        // needs a list that is not empty.
        QCOMPARE(colours.size(), 1);
        // Taken from the top-level window, so the intro is measured against the main window and
        // the website against the about dialog.
        const QColor ground = label->window()->palette().color(QPalette::Window);
        QVERIFY2(contrast(colours.first().rgb(), ground.rgb()) >= 4.5,
                 qPrintable(colours.first().name() + QStringLiteral(" on ") + ground.name()));
    }

    // And back: the light theme's links as they were.
    DGuiApplicationHelper::instance()->setPaletteType(DGuiApplicationHelper::LightType);
    // A default palette removes the one set above, and the window takes the application's colours
    // again.
    window.setPalette(QPalette());
    about->setPalette(QPalette());
    // The text must match exactly, so switching back has to restore the original markup and not
    // merely a readable colour.
    QCOMPARE(intro->text(), lightIntro);
    QCOMPARE(website->text(), lightWebsite);
}

// As the test class is declared with Q_OBJECT in a .cpp, its moc output has to be included after
// it.
VELTRAND_TEST_MAIN(TestTheme)
#include "tst_theme.moc"
