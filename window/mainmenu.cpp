// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/mainwindow.h"

#include <DTitlebar>

#include <QAction>
#include <QMenu>

namespace {
QAction *addEntry(QMenu *menu, const char *objectName, const QString &text)
{
    QAction *entry = menu->addAction(text);
    entry->setObjectName(QLatin1String(objectName));
    return entry;
}
} // namespace

// The ☰ menu's entries of our own, each an action found by its object name. DTK appends its own
// (help, about, exit) below the separator when the menu is first opened.
void MainWindow::initMenu()
{
    QMenu *menu = titlebar()->menu();
    connect(addEntry(menu, "actionUndoDns", tr("恢复自动获取DNS")), &QAction::triggered, this,
            [this] { undoDns(); });
    menu->addSeparator();
}
