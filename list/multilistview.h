// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef MULTILISTVIEW_H
#define MULTILISTVIEW_H

#include <DSimpleListView>

#include <QList>

// The result list: an empty first column, the server address, and its summary.
class MultiListView : public Dtk::Widget::DSimpleListView
{
public:
    static const int titleHeight = 36;

    explicit MultiListView(QWidget *parent = nullptr);
    ~MultiListView() override;

    // Hands the rows to the base view (which frees the previous ones) and keeps a copy of the
    // list, which the base view does not give out, for assistive tools.
    void refreshItems(const QList<Dtk::Widget::DSimpleListItem *> &items);
    QList<Dtk::Widget::DSimpleListItem *> rows() const { return shownRows; }

    // Repaints the row at once after its texts or its colour changed, where it is in view, and
    // tells assistive tools.
    void rowChanged(int row);
    // Scrolls so that `row` is in view, in the middle where the list is long enough.
    void scrollToRow(int row);
    // The row the keyboard is on, the one selected last; -1 when none is selected.
    int currentRow();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The base view measures the column titles in a font size of their own, which costs the
    // window's first paint a font load although the list is on the second page: the columns are
    // set when the list is first shown or drawn.
    void setUpColumns();
    // Screen readers speak a row when it gets the focus; the base view tells them nothing.
    void tellCurrentRow();

    QList<Dtk::Widget::DSimpleListItem *> shownRows;
    bool columnsSet = false;
};

#endif // MULTILISTVIEW_H
