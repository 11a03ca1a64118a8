// SPDX-License-Identifier: GPL-3.0-or-later
#include "list/multilistaccessible.h"

#include "core/spokentext.h"
#include "core/texts.h"
#include "list/multilistitem.h"
#include "list/multilistview.h"

MultiListAccessible::MultiListAccessible(MultiListView *view)
    : QAccessibleWidget(view, QAccessible::List)
{
}

MultiListAccessible::~MultiListAccessible()
{
    dropRowsFrom(0);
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
    if (list)
        list->dropRowsFrom(view->rows().size());
}

MultiListView *MultiListAccessible::view() const
{
    return static_cast<MultiListView *>(widget());
}

void MultiListAccessible::dropRowsFrom(int count)
{
    for (int row = count; row < rowIds.size(); ++row) {
        if (rowIds.at(row))
            QAccessible::deleteAccessibleInterface(rowIds.at(row));
    }
    if (count < rowIds.size())
        rowIds.resize(count);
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
    if (rowIds.size() <= index)
        rowIds.resize(index + 1);
    if (!rowIds.at(index))
        rowIds[index]
            = QAccessible::registerAccessibleInterface(new MultiListRowAccessible(view(), index));
    return QAccessible::accessibleInterface(rowIds.at(index));
}

int MultiListAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child || child->role() != QAccessible::ListItem || child->parent() != this)
        return -1;
    return static_cast<const MultiListRowAccessible *>(child)->row();
}

QAccessibleInterface *MultiListAccessible::childAt(int x, int y) const
{
    for (int row = 0; row < childCount(); ++row) {
        QAccessibleInterface *item = child(row);
        if (item->rect().contains(x, y))
            return item;
    }
    return nullptr;
}

QAccessibleInterface *MultiListAccessible::focusChild() const
{
    if (!view()->hasFocus())
        return nullptr;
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
    state.selected = view->getSelections().contains(const_cast<MultiListItem *>(row));
    state.focusable = true;
    state.focused = view->hasFocus() && view->currentRow() == position;
    state.invisible = !view->isVisible();
    state.offscreen = row->shownRect.isEmpty() || rect().isEmpty();
    return state;
}
