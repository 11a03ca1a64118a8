// SPDX-License-Identifier: GPL-3.0-or-later
#include "list/multilistview.h"

#include "list/multilistaccessible.h"
#include "list/multilistitem.h"

#include <QAccessible>
#include <QCoreApplication>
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

    const auto tr
        = [](const char *text) { return QCoreApplication::translate("MainWindow", text); };
    setColumnTitleInfo({ tr("ceshi"), tr("服务器地址"), tr("最优/平均/最差/方差") },
                       { sideColumnWidth, -1, sideColumnWidth }, titleHeight);
    // This view draws neither titles nor cells until it is told which columns are visible.
    setColumnHideFlags({ true, true, true });
    // The base view scrolls by a wheel step that only this call sets; left alone, the step is
    // zero and the wheel moves nothing.
    setRowHeight(rowHeight);
    // The view handles the keys itself, but only ever got the focus from a click.
    setFocusPolicy(Qt::StrongFocus);
    // It has no useful size hint of its own; a window frozen to its hint would clip the columns.
    setMinimumSize(2 * sideColumnWidth + stretchColumnMinimum, titleHeight + 5 * rowHeight);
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
    const int before = shownRows.size();
    const bool told = QAccessible::isActive();
    // Rows that go away are announced while they can still be read.
    for (int row = before - 1; told && row >= items.size(); --row)
        tellAssistiveTools(this, QAccessible::ObjectDestroyed, row);

    shownRows = items;
    DSimpleListView::refreshItems(items);
    if (!told)
        return;
    MultiListAccessible::rowsReplaced(this);
    for (int row = 0; row < items.size(); ++row) {
        if (row < before) {
            tellAssistiveTools(this, QAccessible::NameChanged, row);
            tellAssistiveTools(this, QAccessible::DescriptionChanged, row);
        } else {
            tellAssistiveTools(this, QAccessible::ObjectCreated, row);
        }
    }
}

void MultiListView::rowChanged(int row)
{
    repaint();
    if (QAccessible::isActive())
        tellAssistiveTools(this, QAccessible::DescriptionChanged, row);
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

void MultiListView::paintEvent(QPaintEvent *event)
{
    // Every row drawn records where; the others are out of view.
    for (Dtk::Widget::DSimpleListItem *row : qAsConst(shownRows)) {
        if (auto *item = qobject_cast<MultiListItem *>(row))
            item->shownRect = QRect();
    }
    DSimpleListView::paintEvent(event);
}
