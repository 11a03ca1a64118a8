// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef FOCUSMARK_H
#define FOCUSMARK_H

#include <QFocusFrame>

// A ring just inside the edges of a control whose own drawing does not show the keyboard's focus
// (the result list, the title bar's buttons). Like the style's own focus marks it shows only once
// the user has moved focus by the keyboard in that window (Tab, Backtab, a shortcut): a click or
// the window's activation leave the window as it looks without it. A QFocusFrame, because
// assistive tools leave those out of the tree: the mark is no control of its own.
class FocusMark : public QFocusFrame
{
    Q_OBJECT

public:
    // Marks `control` for as long as it lives; the mark is its child.
    static void attach(QWidget *control);

    // True when `control` has the focus and the user moved it there by the keyboard.
    static bool shownOn(const QWidget *control);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    explicit FocusMark(QWidget *control);
    void follow();

    QWidget *control;
};

#endif // FOCUSMARK_H
