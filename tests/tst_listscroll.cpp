// SPDX-License-Identifier: GPL-3.0-or-later
// The result list with more servers than it can show: wheel, keyboard, Tab, and the best row in
// view.
#include "controls.h"
#include "list/multilistitem.h"
#include "list/multilistview.h"
#include "mainwindowprobe.h"
#include "testmain.h"
#include "testruns.h"

#include "fakeprograms.h"
#include "notificationservice.h"

#include <QComboBox>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>

#include <memory>

class TestListScroll : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void wheelScrollsList();
    void tabReachesList();
    void keysMoveThroughList_data();
    void keysMoveThroughList();
    void bestRowInViewAfterRun_data();
    void bestRowInViewAfterRun();

private:
    std::unique_ptr<NotificationService> service;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<Controls> controls;
};

namespace {
const int rowCount = 30;

MultiListItem *row(const Controls &controls, int index)
{
    return static_cast<MultiListItem *>(controls.list->rows().at(index));
}

// The first row drawn wholly below the column titles, as last painted.
int topRow(const Controls &controls)
{
    controls.list->repaint();
    for (int i = 0; i < rowCount; ++i) {
        const QRect shown = row(controls, i)->shownRect;
        if (!shown.isEmpty() && shown.top() >= MultiListView::titleHeight)
            return i;
    }
    return -1;
}

// Whether the row is drawn wholly inside the list, below the titles.
bool inView(const Controls &controls, int index)
{
    controls.list->repaint();
    const QRect shown = row(controls, index)->shownRect;
    const QRect rows = controls.list->rect().adjusted(0, MultiListView::titleHeight, 0, 0);
    return !shown.isEmpty() && rows.contains(shown);
}

int visibleRows(const Controls &controls)
{
    int count = 0;
    for (int i = 0; i < rowCount; ++i)
        count += inView(controls, i);
    return count;
}

int selectedRow(const Controls &controls)
{
    const auto selected = controls.list->getSelections();
    return selected.size() == 1 ? controls.list->rows().indexOf(selected.first()) : -1;
}

// Real X wheel clicks (buttons 4 up, 5 down) at a point of the screen, through XTEST.
bool wheel(const QPoint &where, int button, int clicks)
{
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty())
        return false;
    QStringList arguments { "mousemove",
                            QString::number(where.x()),
                            QString::number(where.y()),
                            "click",
                            "--repeat",
                            QString::number(clicks),
                            "--delay",
                            "50",
                            QString::number(button) };
    return QProcess::execute(xdotool, arguments) == 0;
}
} // namespace

void TestListScroll::initTestCase()
{
    service = std::make_unique<NotificationService>();
    QVERIFY(service->isRegistered());
}

void TestListScroll::cleanupTestCase()
{
    service.reset();
}

void TestListScroll::init()
{
    window = std::make_unique<MainWindow>();
    controls = std::make_unique<Controls>(*window);
    MainWindowProbe(*window).setDnsList(loopbackServers(rowCount));
    window->show();
    controls->pages->setCurrentWidget(controls->testPage);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QCOMPARE(topRow(*controls), 0);
    QVERIFY(!inView(*controls, rowCount - 1));
}

void TestListScroll::cleanup()
{
    controls.reset();
    window.reset();
}

void TestListScroll::wheelScrollsList()
{
    MultiListView *list = controls->list;
    const QPoint centre = list->mapToGlobal(list->rect().center());
    QVERIFY2(wheel(centre, 5, 3), "xdotool could not be run (scripts/setup.sh installs it)");
    QTRY_COMPARE(topRow(*controls), 3);
    QVERIFY(wheel(centre, 4, 1));
    QTRY_COMPARE(topRow(*controls), 2);
    // Past the end it stops with the last row at the bottom.
    QVERIFY(wheel(centre, 5, rowCount + 5));
    QTRY_VERIFY(inView(*controls, rowCount - 1));
    QVERIFY(topRow(*controls) > 2);
}

void TestListScroll::tabReachesList()
{
    controls->update->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(controls->update->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_VERIFY(controls->list->hasFocus());
    QTest::keyClick(controls->list, Qt::Key_Tab);
    QTRY_VERIFY(controls->interfaces->hasFocus());
}

void TestListScroll::keysMoveThroughList_data()
{
    // The first key pressed without a selection picks the first row; a page is what the list shows.
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("pages"); // added to `selected`, in rows shown at once
    QTest::newRow("End") << QList<int> { Qt::Key_End } << rowCount - 1 << 0;
    QTest::newRow("End, Home") << QList<int> { Qt::Key_End, Qt::Key_Home } << 0 << 0;
    QTest::newRow("Down twice") << QList<int> { Qt::Key_Down, Qt::Key_Down } << 1 << 0;
    QTest::newRow("End, Up") << QList<int> { Qt::Key_End, Qt::Key_Up } << rowCount - 2 << 0;
    QTest::newRow("Down, Page Down") << QList<int> { Qt::Key_Down, Qt::Key_PageDown } << 0 << 1;
    QTest::newRow("End, Page Up") << QList<int> { Qt::Key_End, Qt::Key_PageUp } << rowCount - 1
                                  << -1;
}

void TestListScroll::keysMoveThroughList()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, selected);
    QFETCH(int, pages);
    const int page = visibleRows(*controls);
    QVERIFY(page > 1 && page < rowCount - 1);
    selected += pages * page;
    // Tab, not a click: the keys must work without a row having been picked by mouse.
    controls->update->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_VERIFY(controls->list->hasFocus());
    for (int key : keys)
        QTest::keyClick(controls->list, Qt::Key(key));
    QCOMPARE(selectedRow(*controls), selected);
    QVERIFY(inView(*controls, selected));
}

void TestListScroll::bestRowInViewAfterRun_data()
{
    QTest::addColumn<int>("best");
    QTest::newRow("first") << 0;
    QTest::newRow("middle") << 16;
    QTest::newRow("last") << rowCount - 1;
}

void TestListScroll::bestRowInViewAfterRun()
{
    QFETCH(int, best);
    const QString address = QStringLiteral("127.0.0.%1").arg(best + 1);
    FakePrograms fake;
    fake.installPing(
        { address + QStringLiteral(" 1.0/2.0/3.0/0.5"), QStringLiteral("* 10.0/20.0/30.0/5.0") });
    // The user looks at the other end of the list while the run goes on.
    if (best < rowCount / 2)
        controls->list->ctrlScrollToEnd();
    else
        controls->list->ctrlScrollToHome();
    QVERIFY(!inView(*controls, best));
    controls->start->click();
    QVERIFY(QTest::qWaitFor([&] { return !MainWindowProbe(*window).testing(); }, 60000));
    QCOMPARE(bestAddress(*window), address);
    QVERIFY(inView(*controls, best));
    QVERIFY(row(*controls, best)->useColor);
}

VELTRAND_TEST_MAIN(TestListScroll)
#include "tst_listscroll.moc"
