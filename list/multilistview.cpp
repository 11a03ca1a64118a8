#include "list/multilistview.h"

#include <QCoreApplication>

namespace {
const int sideColumnWidth = 300;
const int stretchColumnMinimum = 120;
} // namespace

MultiListView::MultiListView(QWidget *parent)
    : DSimpleListView(parent)
{
    const auto tr
        = [](const char *text) { return QCoreApplication::translate("MainWindow", text); };
    setColumnTitleInfo({ tr("ceshi"), tr("服务器地址"), tr("最优/平均/最差/方差") },
                       { sideColumnWidth, -1, sideColumnWidth }, 36);
    // This view draws neither titles nor cells until it is told which columns are visible.
    setColumnHideFlags({ true, true, true });
    // It has no useful size hint of its own; a window frozen to its hint would clip the columns.
    setMinimumSize(2 * sideColumnWidth + stretchColumnMinimum, 36 + 5 * 36);
}

MultiListView::~MultiListView()
{
    // The base view owns the rows it was given and frees them when they are replaced, but its own
    // destructor forgets the last ones.
    clearItems();
}
