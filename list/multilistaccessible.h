// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef MULTILISTACCESSIBLE_H
#define MULTILISTACCESSIBLE_H

#include <QAccessibleWidget>
#include <QPointer>
#include <QVector>

class MultiListItem;
class MultiListView;

// What assistive tools read of the result list: a list with one item per server, named by what a
// screen reader speaks when the row is reached: its address, its summary in words and, on the
// chosen server's row, that it is the best.
class MultiListAccessible : public QAccessibleWidget
{
public:
    explicit MultiListAccessible(MultiListView *view);
    ~MultiListAccessible() override;

    // The factory for QAccessible::installFactory.
    static QAccessibleInterface *create(const QString &key, QObject *object);
    // The rows of a replaced list are new objects to assistive tools: what a tool keeps of an old
    // row, its name, is never taken for a new one.
    static void rowsReplaced(MultiListView *view);

    QString text(QAccessible::Text t) const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

private:
    MultiListView *view() const;

    mutable QVector<QAccessible::Id> rowIds;
};

// One row of the result list, by its position.
class MultiListRowAccessible : public QAccessibleInterface
{
public:
    MultiListRowAccessible(MultiListView *view, int row);

    bool isValid() const override;
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;

    int row() const { return position; }

private:
    MultiListItem *item() const;

    QPointer<MultiListView> view;
    int position;
};

#endif // MULTILISTACCESSIBLE_H
