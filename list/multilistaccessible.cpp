// SPDX-License-Identifier: GPL-3.0-or-later
#include "list/multilistaccessible.h"

#include "core/spokentext.h"
#include "core/texts.h"
#include "list/multilistitem.h"
#include "list/multilistview.h"

#include <utility>

namespace {
void deleteRows(const QVector<QAccessible::Id> &rowIds)
{
    for (const QAccessible::Id id : rowIds) {
        if (id)
            QAccessible::deleteAccessibleInterface(id);
    }
}
} // namespace

// Presents the result list to assistive tools as a list with one child per row. The list makes a
// row's interface when it is first asked for and keeps its id in rowIds, where 0 means none yet. A
// row interface holds just the view and a position and looks its item up at each query, so it goes
// on working when the rows are replaced. rowsReplaced has to run once the view holds its new rows,
// because it drops the ids beyond their count.
MultiListAccessible::MultiListAccessible(MultiListView *view)
    : QAccessibleWidget(view, QAccessible::List)
{
}

MultiListAccessible::~MultiListAccessible()
{
    deleteRows(rowIds);
}

QAccessibleInterface *MultiListAccessible::create(const QString & /*key*/, QObject *object)
{
    // The view has no meta-object of its own, so its key is the base view's class name.
    if (auto *view = dynamic_cast<MultiListView *>(object))
        return new MultiListAccessible(view);
    return nullptr;
}

void MultiListAccessible::rowsReplaced(MultiListView *view)
{
    auto *list = static_cast<MultiListAccessible *>(QAccessible::queryAccessibleInterface(view));
    if (!list)
        return;
    // Qt hands the id it gave out last to the next item made, once that id is free: the first
    // new row is made before the old ones go, so that none of them takes an old row's id.
    const QVector<QAccessible::Id> old = std::exchange(list->rowIds, {});
    if (list->childCount() > 0)
        list->child(0);
    deleteRows(old);
}

MultiListView *MultiListAccessible::view() const
{
    return static_cast<MultiListView *>(widget());
}

QString MultiListAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
        return Texts::tr("DNS服务器测试结果");
    return QAccessibleWidget::text(t);
}

int MultiListAccessible::childCount() const
{
    return view()->rows().size();
}

QAccessibleInterface *MultiListAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    // Grows no further than asked: child(4) on an empty vector makes five entries, the first four
    // still 0.
    if (rowIds.size() <= index)
        rowIds.resize(index + 1);
    if (!rowIds.at(index))
        rowIds[index]
            = QAccessible::registerAccessibleInterface(new MultiListRowAccessible(view(), index));
    return QAccessible::accessibleInterface(rowIds.at(index));
}

int MultiListAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    // Role and parent are checked before the cast below, which is valid only for this list's own
    // rows.
    if (!child || child->role() != QAccessible::ListItem || child->parent() != this)
        return -1;
    return static_cast<const MultiListRowAccessible *>(child)->row();
}

QAccessibleInterface *MultiListAccessible::childAt(int x, int y) const
{
    // Only the rows in view can be there: an item for each row of a long list would be made
    // for nothing.
    const QList<Dtk::Widget::DSimpleListItem *> rows = view()->rows();
    for (int row = 0; row < rows.size(); ++row) {
        const auto *item = qobject_cast<MultiListItem *>(rows.at(row));
        if (!item || item->shownRect.isEmpty())
            continue;
        QAccessibleInterface *shown = child(row);
        if (shown->rect().contains(x, y))
            return shown;
    }
    return nullptr;
}

QAccessibleInterface *MultiListAccessible::focusChild() const
{
    if (!view()->hasFocus())
        return nullptr;
    // With nothing selected the current row is -1, for which child() gives null.
    return child(view()->currentRow());
}

MultiListRowAccessible::MultiListRowAccessible(MultiListView *view, int row)
    : view(view)
    , position(row)
{
}

MultiListItem *MultiListRowAccessible::item() const
{
    if (!view)
        return nullptr;
    // value() gives null for a position past the end, which makes the interface of a removed row
    // invalid rather than a read out of range.
    return qobject_cast<MultiListItem *>(view->rows().value(position));
}

bool MultiListRowAccessible::isValid() const
{
    return item() != nullptr;
}

QWindow *MultiListRowAccessible::window() const
{
    return view ? view->window()->windowHandle() : nullptr;
}

QAccessibleInterface *MultiListRowAccessible::parent() const
{
    return QAccessible::queryAccessibleInterface(view.data());
}

QString MultiListRowAccessible::text(QAccessible::Text t) const
{
    const MultiListItem *row = item();
    if (!row)
        return QString();
    // A screen reader speaks the name of a row it reaches, and its description too when it is
    // reached by the arrow keys: everything is in the name, said once.
    if (t == QAccessible::Name)
        return SpokenText::row(row->dnsAddress, row->resultText, row->reading, row->best);
    return QString();
}

QRect MultiListRowAccessible::rect() const
{
    const MultiListItem *row = item();
    if (!row || row->shownRect.isEmpty())
        return QRect();
    // Rows partly scrolled away lie under the column titles.
    const QRect rowArea = view->rect().adjusted(0, MultiListView::titleHeight, 0, 0);
    // A row wholly under the titles comes out empty here, and state() then reports it as
    // offscreen.
    const QRect shown = row->shownRect & rowArea;
    return QRect(view->mapToGlobal(shown.topLeft()), shown.size());
}

QAccessible::State MultiListRowAccessible::state() const
{
    QAccessible::State state;
    const MultiListItem *row = item();
    if (!row) {
        state.invalid = true;
        return state;
    }
    state.selectable = true;
    // The cast is there only to match the list's element type; the row is compared, not changed.
    state.selected = view->getSelections().contains(const_cast<MultiListItem *>(row));
    state.focusable = true;
    state.focused = view->hasFocus() && view->currentRow() == position;
    state.invisible = !view->isVisible();
    state.offscreen = row->shownRect.isEmpty() || rect().isEmpty();
    return state;
}
