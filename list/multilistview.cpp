// SPDX-License-Identifier: GPL-3.0-or-later
#include "list/multilistview.h"

#include "common/focusmark.h"
#include "common/theme.h"
#include "core/texts.h"
#include "list/multilistaccessible.h"
#include "list/multilistitem.h"
#include "list/rowcolours.h"

#include <QAccessible>
#include <QPainter>
#include <QWheelEvent>

namespace {
const int sideColumnWidth = 300;
const int stretchColumnMinimum = 120;
const int rowHeight = 36; // the base view's own default
const int wheelStep = 120; // one notch of a mouse wheel

void tellAssistiveTools(QObject *view, QAccessible::Event type, int row)
{
    QAccessibleEvent event(view, type);
    event.setChild(row);
    QAccessible::updateAccessibility(&event);
}
} // namespace

MultiListView::MultiListView(QWidget *parent)
    : DSimpleListView(parent)
{
    static const bool accessibleInstalled
        = (QAccessible::installFactory(MultiListAccessible::create), true);
    Q_UNUSED(accessibleInstalled)

    // The base view scrolls by a wheel step that only this call sets; left alone, the step is
    // zero and the wheel moves nothing.
    setRowHeight(rowHeight);
    // The view handles the keys itself, but only ever got the focus from a click.
    setFocusPolicy(Qt::StrongFocus);
    // It has no useful size hint of its own; a window frozen to its hint would clip the columns.
    setMinimumSize(2 * sideColumnWidth + stretchColumnMinimum, titleHeight + 5 * rowHeight);
    FocusMark::attach(this);
}

void MultiListView::setUpColumns()
{
    if (columnsSet)
        return;
    columnsSet = true;
    // Deliberate: the first column is titled "ceshi" (pinyin for "test") and stays empty.
    setColumnTitleInfo(
        { Texts::tr("ceshi"), Texts::tr("服务器地址"), Texts::tr("最优/平均/最差/方差") },
        { sideColumnWidth, -1, sideColumnWidth }, titleHeight);
    // This view draws neither titles nor cells until it is told which columns are visible.
    setColumnHideFlags({ true, true, true });
}

MultiListView::~MultiListView()
{
    // The base view owns the rows it was given and frees them when they are replaced, but its own
    // destructor forgets the last ones.
    shownRows.clear();
    clearItems();
}

void MultiListView::refreshItems(const QList<Dtk::Widget::DSimpleListItem *> &items)
{
    // A replaced list is one change to assistive tools, however long: news of every row would
    // hold the window for a second at 60 000 rows, and a tool asks for the rows it wants.
    const bool told = QAccessible::isActive();
    const bool emptied = told && items.isEmpty() && !shownRows.isEmpty();
    if (emptied) // told while the rows can still be read
        tellAssistiveTools(this, QAccessible::ObjectDestroyed, 0);

    shownRows = items;
    DSimpleListView::refreshItems(items);
    if (!told)
        return;
    MultiListAccessible::rowsReplaced(this);
    if (!items.isEmpty())
        tellAssistiveTools(this, QAccessible::ObjectCreated, 0);
}

void MultiListView::rowChanged(int row)
{
    // Only where the row is drawn, and not at all while it is out of view: a repaint of the
    // whole view walks every row of a long list.
    auto *item = qobject_cast<MultiListItem *>(shownRows.value(row));
    if (!item || !item->shownRect.isEmpty())
        repaint(item ? item->shownRect : rect());
    if (QAccessible::isActive())
        tellAssistiveTools(this, QAccessible::NameChanged, row);
}

void MultiListView::scrollToRow(int row)
{
    // The base view keeps its scroll position to itself: start from the top, then move down by
    // whole rows through its own wheel handling, which stops at the end of the list.
    ctrlScrollToHome();
    const int visibleRows = qMax(1, (height() - titleHeight) / rowHeight);
    const int rowsDown = row - (visibleRows - 1) / 2;
    if (rowsDown <= 0)
        return;
    const QPoint centre = rect().center();
    QWheelEvent wheel(centre, mapToGlobal(centre), QPoint(), QPoint(0, -wheelStep * rowsDown),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    wheelEvent(&wheel);
}

int MultiListView::currentRow()
{
    const QList<Dtk::Widget::DSimpleListItem *> selected = getSelections();
    return selected.isEmpty() ? -1 : shownRows.indexOf(selected.constLast());
}

void MultiListView::tellCurrentRow()
{
    const int row = currentRow();
    if (row >= 0 && QAccessible::isActive())
        tellAssistiveTools(this, QAccessible::Focus, row);
}

void MultiListView::focusInEvent(QFocusEvent *event)
{
    DSimpleListView::focusInEvent(event);
    // Qt tells of the list itself once this returns; the row comes after it, or the list's own
    // news would be the last word.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (hasFocus())
                tellCurrentRow();
        },
        Qt::QueuedConnection);
}

void MultiListView::keyPressEvent(QKeyEvent *event)
{
    const int before = currentRow();
    DSimpleListView::keyPressEvent(event);
    if (currentRow() != before)
        tellCurrentRow();
}

void MultiListView::mousePressEvent(QMouseEvent *event)
{
    const int before = currentRow();
    DSimpleListView::mousePressEvent(event);
    if (currentRow() != before)
        tellCurrentRow();
}

void MultiListView::showEvent(QShowEvent *event)
{
    setUpColumns();
    DSimpleListView::showEvent(event);
}

void MultiListView::paintEvent(QPaintEvent *event)
{
    setUpColumns(); // drawn without being shown, by render()
    // Every row drawn records where; the others are out of view. Every row is one of ours
    // (refreshList makes them), and a long list is walked at each paint.
    for (Dtk::Widget::DSimpleListItem *row : qAsConst(shownRows))
        static_cast<MultiListItem *>(row)->shownRect = QRect();
    // The base view draws its column titles in a fixed black, over the window's ground that shows
    // through it almost unchanged: dark in the dark theme.
    const QColor ground = Theme::mixed(palette().color(QPalette::Window), Qt::white, 0.05);
    const QColor title = Theme::isDark() ? palette().color(QPalette::WindowText) : Qt::black;
    titleColor = Theme::readableOn(title, ground).name();
    DSimpleListView::paintEvent(event);

    // The row the keyboard is on, while the keyboard is in the list.
    const int row = currentRow();
    auto *item = qobject_cast<MultiListItem *>(shownRows.value(row));
    if (!item || item->shownRect.isEmpty() || !FocusMark::shownOn(this))
        return;
    QPainter painter(this);
    painter.setPen(rowColours(row, true).text);
    painter.drawRect(item->shownRect.adjusted(3, 3, -4, -4));
}
