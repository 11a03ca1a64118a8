// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CONTROLS_H
#define CONTROLS_H

#include <DMainWindow>

class MultiListView;
class QAction;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QWidget;

// The window's controls as a user finds them, looked up by their object names, which do not
// change: a test that presses, reads or fills them needs nothing of the window's own members.
struct Controls
{
    explicit Controls(const Dtk::Widget::DMainWindow &window);

    QStackedWidget *pages = nullptr;
    QWidget *introPage = nullptr;
    QLabel *intro = nullptr;
    QLabel *diagram = nullptr;
    QPushButton *next = nullptr;
    QWidget *testPage = nullptr;
    QProgressBar *progress = nullptr;
    QPushButton *start = nullptr;
    QPushButton *update = nullptr;
    MultiListView *list = nullptr;
    QLabel *interfaceLabel = nullptr;
    QComboBox *interfaces = nullptr;
    QPushButton *previous = nullptr;
    QPushButton *apply = nullptr;
    QAction *undo = nullptr; // the ☰ menu's "恢复自动获取DNS", actionUndoDns

    // Shows the window with its test page, and waits until it is on screen.
    void showTestPage(Dtk::Widget::DMainWindow &window) const;
    // The interface chooser holds `entries` only, the first one chosen.
    void setInterfaces(const QStringList &entries) const;
};

#endif // CONTROLS_H
