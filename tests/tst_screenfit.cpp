// SPDX-License-Identifier: GPL-3.0-or-later
// The whole window fits the screen it opens on. Run under several screens (see CMakeLists.txt);
// VELTRAND_EXPECT_DIAGRAM says whether that screen takes the window at its natural size
// ("natural") or makes the diagram give way ("shrunk").
#include "app/screenfit.h"
#include "app/startup.h"
#include "controls.h"
#include "testmain.h"
#include "window/mainwindow.h"

#include <DTitlebar>

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

// Checks how the window is sized and placed on a screen, first as arithmetic and then for real.
// The data-driven tests feed sizes to ScreenFit and compare the shrunk diagram and the frame's
// position with worked results. The last test shows a MainWindow through Startup, waits for its
// frame to settle, and then checks its fixed size, the controls on both pages and the diagram.
// What it demands of the diagram depends on VELTRAND_EXPECT_DIAGRAM, which must agree with the
// screen the test runs on.
class TestScreenFit : public QObject
{
    Q_OBJECT

private slots:
    void shrunkDiagram_data();
    void shrunkDiagram();
    void framePosition_data();
    void framePosition();
    void wholeWindowOnScreen();
};

void TestScreenFit::shrunkDiagram_data()
{
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QSize>("available");
    QTest::addColumn<QSize>("expected");
    // The diagram is 1234 x 529 in a frame 44 wider and 270 taller.
    QTest::newRow("fits") << QSize(1278, 799) << QSize(1920, 1050) << QSize(1234, 529);
    QTest::newRow("fits exactly") << QSize(1278, 799) << QSize(1278, 799) << QSize(1234, 529);
    // The height is short: 708 - 270 leaves 438, and the width follows as 438 * 1234 / 529 =
    // 1021.7, cut to 1021.
    QTest::newRow("too tall") << QSize(1278, 799) << QSize(1366, 708) << QSize(1021, 438);
    QTest::newRow("too wide") << QSize(1278, 799) << QSize(1034, 1000) << QSize(990, 424);
    // The width would allow 1156, but that needs a height of 495 where only 330 is left. The
    // tighter side decides: 330 * 1234 / 529 is cut to 769.
    QTest::newRow("both, height rules") << QSize(1278, 799) << QSize(1200, 600) << QSize(769, 330);
    // The height left is negative, 100 - 270, yet the size never reaches zero: a height of 1 gives
    // a width of 1234 / 529, cut to 2.
    QTest::newRow("no room at all") << QSize(1278, 799) << QSize(100, 100) << QSize(2, 1);
}

void TestScreenFit::shrunkDiagram()
{
    QFETCH(QSize, frame);
    QFETCH(QSize, available);
    QFETCH(QSize, expected);
    QCOMPARE(ScreenFit::shrunkDiagram(QSize(1234, 529), frame, available), expected);
}

void TestScreenFit::framePosition_data()
{
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("expected");
    // Half the spare room goes on each side: (1920 - 1000) / 2 = 460 and (1050 - 600) / 2 = 225.
    // The next case adds the area's own corner: 100 + 183 = 283 and 30 + 54 = 84.
    QTest::newRow("centred") << QSize(1000, 600) << QRect(0, 0, 1920, 1050) << QPoint(460, 225);
    QTest::newRow("offset area") << QSize(1000, 600) << QRect(100, 30, 1366, 708)
                                 << QPoint(283, 84);
    QTest::newRow("exactly") << QSize(1366, 708) << QRect(0, 0, 1366, 708) << QPoint(0, 0);
    // Too big: its top left corner, with the title bar and the menu, stays on the screen.
    QTest::newRow("too big") << QSize(1400, 800) << QRect(0, 20, 1366, 708) << QPoint(0, 20);
}

void TestScreenFit::framePosition()
{
    QFETCH(QSize, frame);
    QFETCH(QRect, available);
    QFETCH(QPoint, expected);
    QCOMPARE(ScreenFit::framePosition(frame, available), expected);
}

namespace {
// Whether the widget lies inside the area, at no less than the size it needs to be used.
bool usableInside(const QWidget *widget, const QRect &area)
{
    const QRect global(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    return area.contains(global) && widget->width() >= widget->minimumSizeHint().width()
        && widget->height() >= widget->minimumSizeHint().height();
}
} // namespace

void TestScreenFit::wholeWindowOnScreen()
{
    const QByteArray expected = qgetenv("VELTRAND_EXPECT_DIAGRAM");
    MainWindow window;
    const Controls controls(window);
    Startup::presentWindow(window);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect available = window.screen()->availableGeometry();
    // A window manager frames the window a moment after it is shown.
    QTRY_VERIFY2_WITH_TIMEOUT(available.contains(window.frameGeometry()),
                              qPrintable(QStringLiteral("frame %1,%2 %3x%4 outside %5,%6 %7x%8")
                                             .arg(window.frameGeometry().x())
                                             .arg(window.frameGeometry().y())
                                             .arg(window.frameGeometry().width())
                                             .arg(window.frameGeometry().height())
                                             .arg(available.x())
                                             .arg(available.y())
                                             .arg(available.width())
                                             .arg(available.height())),
                              5000);
    // The window may still be moved after it first fits, so the check is repeated once things have
    // settled.
    QTest::qWait(300);
    QVERIFY(available.contains(window.frameGeometry()));
    QCOMPARE(window.minimumSize(), window.sizeHint());
    QCOMPARE(window.maximumSize(), window.sizeHint());
    // At a fractional scale the window manager's whole device pixels may take one pixel off.
    const QSize off = window.sizeHint() - window.size();
    // At a ratio of 1 or 2 the size must equal the hint; at 1.25 it may be one pixel smaller, but
    // never larger.
    const int slack = window.devicePixelRatioF() == qRound(window.devicePixelRatioF()) ? 0 : 1;
    QVERIFY2(off.width() >= 0 && off.width() <= slack && off.height() >= 0 && off.height() <= slack,
             qPrintable(QStringLiteral("%1x%2 for %3x%4")
                            .arg(window.width())
                            .arg(window.height())
                            .arg(window.sizeHint().width())
                            .arg(window.sizeHint().height())));

    QVERIFY(usableInside(window.titlebar(), available));
    QVERIFY(usableInside(controls.next, available));
    // The controls below are on the page this button opens. They are measured only once it is
    // shown, since a hidden page need not have its final layout.
    controls.next->click();
    for (QWidget *control :
         { static_cast<QWidget *>(controls.progress), static_cast<QWidget *>(controls.start),
           static_cast<QWidget *>(controls.update), static_cast<QWidget *>(controls.interfaces),
           static_cast<QWidget *>(controls.previous), static_cast<QWidget *>(controls.apply) })
        QVERIFY2(usableInside(control, available), qPrintable(control->objectName()));
    controls.previous->click();

    const QLabel *diagram = controls.diagram;
    const QPixmap pixmap = diagram->pixmap(Qt::ReturnByValue);
    // Converts device pixels to the widget's own: a pixmap of 2468 x 1058 at ratio 2 counts as
    // 1234 x 529.
    const QSize picture = pixmap.size() / pixmap.devicePixelRatio();
    if (expected == "natural") {
        QCOMPARE(picture, QSize(1234, 529));
        QVERIFY(diagram->hasScaledContents());
        // Centred as before; a window manager may shift it by what its frame adds.
        const QMargins frame = window.windowHandle()->frameMargins();
        // Compares the area inside the frame, which a title bar pushes off centre; with one 30
        // pixels high, up to 31 are allowed vertically.
        const QPoint offset = window.geometry().center() - available.center();
        QVERIFY2(qAbs(offset.x()) <= 1 + qMax(frame.left(), frame.right())
                     && qAbs(offset.y()) <= 1 + qMax(frame.top(), frame.bottom()),
                 qPrintable(QStringLiteral("off centre by %1,%2").arg(offset.x()).arg(offset.y())));
    } else if (expected == "shrunk") {
        QVERIFY2(picture.width() < 1234 && picture.height() < 529,
                 qPrintable(QStringLiteral("%1x%2").arg(picture.width()).arg(picture.height())));
        // Whole pixels shift the ratio a little: 1021 x 438 gives 2.331 against 2.333, well within
        // the tolerance.
        QVERIFY(qAbs(double(picture.width()) / picture.height() - 1234.0 / 529) < 0.01);
        // Shown whole and undistorted.
        QVERIFY(!diagram->hasScaledContents());
        // Without scaling, the pixmap is drawn at its own size and a smaller label would crop it.
        // The slack covers the pixel the window may have lost.
        QVERIFY(diagram->contentsRect().width() + slack >= picture.width());
        QVERIFY(diagram->contentsRect().height() + slack >= picture.height());
        const int offset = window.frameGeometry().center().x() - available.center().x();
        QVERIFY2(qAbs(offset) <= 1, qPrintable(QStringLiteral("off centre by %1").arg(offset)));
    } else {
        // An unset variable reads as empty and ends here too, so a run without it cannot pass.
        QFAIL("VELTRAND_EXPECT_DIAGRAM is neither natural nor shrunk");
    }
}

VELTRAND_TEST_MAIN(TestScreenFit)
#include "tst_screenfit.moc"
