#ifndef MULTILISTVIEW_H
#define MULTILISTVIEW_H

#include <DSimpleListView>

// The result list: an empty first column, the server address, and its summary.
class MultiListView : public Dtk::Widget::DSimpleListView
{
public:
    explicit MultiListView(QWidget *parent = nullptr);
    ~MultiListView() override;
};

#endif // MULTILISTVIEW_H
