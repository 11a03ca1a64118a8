// SPDX-License-Identifier: GPL-3.0-or-later
// Where the keyboard's focus is can be seen: every control that Tab reaches looks different while
// it has the focus, the result list's current row included, and the window looks as before until
// the keyboard moves the focus.
#include "app/startup.h"
#include "controls.h"
#include "list/multilistitem.h"
#include "list/multilistview.h"
#include "testmain.h"
#include "testruns.h"
#include "window/mainwindow.h"

#include <DTitlebar>

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QStackedWidget>

class TestFocusMark : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void untouchedUntilTheKeyboardMoves();
    void everyControlShowsFocus_data();
    void everyControlShowsFocus();
    void currentRowShowsFocus();

private:
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<Controls> controls;
};

namespace {
// How the control looks in the window right now, with a margin around it for marks outside it.
QImage looks(QWidget *window, QWidget *control)
{
    const QRect area(control->mapTo(window, QPoint(0, 0)), control->size());
    return window->grab(area.adjusted(-3, -3, 3, 3)).toImage();
}

QString nameOf(const QWidget *widget)
{
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                          : widget->objectName();
}
} // namespace

void TestFocusMark::init()
{
    window = std::make_unique<MainWindow>();
    controls = std::make_unique<Controls>(*window);
    Startup::presentWindow(*window);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
}

void TestFocusMark::cleanup()
{
    controls.reset();
    window.reset();
}

void TestFocusMark::untouchedUntilTheKeyboardMoves()
{
    // The window's activation gave ☰ the focus, and a click gives it to a button: neither shows.
    QWidget *focused = QApplication::focusWidget();
    QVERIFY(focused);
    const QImage withFocus = window->grab().toImage();
    focused->clearFocus();
    QCOMPARE(window->grab().toImage(), withFocus);

    controls->pages->setCurrentWidget(controls->testPage);
    const QImage before = window->grab().toImage();
    for (QWidget *control :
         { static_cast<QWidget *>(controls->list), static_cast<QWidget *>(controls->update) }) {
        control->setFocus(Qt::MouseFocusReason);
        QVERIFY(control->hasFocus());
        QVERIFY2(window->grab().toImage() == before, qPrintable(nameOf(control)));
    }
}

void TestFocusMark::everyControlShowsFocus_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("reachable"); // how many controls Tab reaches on that page
    QTest::newRow("intro") << 0 << 2;
    QTest::newRow("test") << 1 << 7;
}

void TestFocusMark::everyControlShowsFocus()
{
    QFETCH(int, page);
    QFETCH(int, reachable);
    controls->pages->setCurrentIndex(page);

    // Round the focus chain twice by Tab: each control as it looks with the focus, then once the
    // focus has gone on to the next one.
    QList<QWidget *> reached;
    QHash<QWidget *, QImage> focusedLooks;
    QHash<QWidget *, QImage> unfocusedLooks;
    for (int step = 0; step <= 2 * reachable; ++step) {
        QWidget *from = QApplication::focusWidget();
        QTest::keyClick(from ? from : window.get(), Qt::Key_Tab);
        QWidget *now = QApplication::focusWidget();
        QVERIFY(now && now != from);
        if (from && focusedLooks.contains(from))
            unfocusedLooks.insert(from, looks(window.get(), from));
        if (!reached.contains(now))
            reached << now;
        focusedLooks.insert(now, looks(window.get(), now));
    }
    QCOMPARE(reached.size(), reachable);
    for (QWidget *control : qAsConst(reached)) {
        QVERIFY2(unfocusedLooks.contains(control), qPrintable(nameOf(control)));
        QVERIFY2(focusedLooks.value(control) != unfocusedLooks.value(control),
                 qPrintable(nameOf(control) + QStringLiteral(" looks the same with the focus")));
    }
}

void TestFocusMark::currentRowShowsFocus()
{
    controls->pages->setCurrentWidget(controls->testPage);
    MultiListView *list = controls->list;
    controls->update->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(controls->update, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), list);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentRow(), 1);

    // The selected row, with and without the keyboard in the list: it is marked as the current one.
    const auto rowLooks = [&] {
        auto *row = qobject_cast<MultiListItem *>(rowsOf(*window).at(1));
        // Clear of the ring round the whole list.
        const QRect inside = row->shownRect.adjusted(300, 0, -10, 0);
        return list->grab(inside).toImage();
    };
    const QImage focused = rowLooks();
    QTest::keyClick(list, Qt::Key_Tab);
    QVERIFY(!list->hasFocus());
    QVERIFY(list->getSelections().contains(rowsOf(*window).at(1)));
    QVERIFY(rowLooks() != focused);
}

VELTRAND_TEST_MAIN(TestFocusMark)
#include "tst_focusmark.moc"
