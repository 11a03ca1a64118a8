// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/mainwindow.h"

#include "core/resulttext.h"
#include "list/multilistitem.h"
#include "list/multilistview.h"

void MainWindow::refreshList()
{
    // The view owns the rows it is given and frees the previous ones itself.
    listItems.clear();
    listItems.reserve(dnsCount);
    const QString untested = tr("待测试"); // one string for all the rows: a list can be long
    for (int i = 0; i < dnsCount; ++i)
        listItems << new MultiListItem(dnsList.at(i), untested);
    listView->refreshItems(listItems);
}

void MainWindow::setItemResult(int index, const QString &text)
{
    auto *item = qobject_cast<MultiListItem *>(listItems.value(index));
    if (!item)
        return;
    item->resultText = text;
    listView->rowChanged(index);
}

void MainWindow::showReading(int index, const PingReading &reading)
{
    if (auto *item = qobject_cast<MultiListItem *>(listItems.value(index)))
        item->reading = reading;
    setItemResult(index, ResultText::of(reading));
}

void MainWindow::markBestItem()
{
    if (auto *item = qobject_cast<MultiListItem *>(listItems.value(bestIndex)))
        item->best = true;
    colorBestItem(true, Qt::red);
}

void MainWindow::colorBestItem(bool useColor, const QColor &color)
{
    auto *item = qobject_cast<MultiListItem *>(listItems.value(bestIndex));
    if (!item)
        return;
    item->setColor(useColor, color);
    listView->rowChanged(bestIndex);
}
