// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef MULTILISTITEM_H
#define MULTILISTITEM_H

#include <DSimpleListItem>

#include <QColor>
#include <QRect>
#include <QString>

// One row of the result list: a server address and its summary text, optionally in its own colour.
class MultiListItem : public Dtk::Widget::DSimpleListItem
{
    Q_OBJECT

public:
    MultiListItem(const QString &address, const QString &result);

    bool sameAs(DSimpleListItem *item) override;
    void drawBackground(QRect rect, QPainter *painter, int index, bool isSelect,
                        bool isHover) override;
    void drawForeground(QRect rect, QPainter *painter, int column, int index, bool isSelect,
                        bool isHover) override;

    void setColor(bool useColor, const QColor &color);

    QString dnsAddress;
    QString resultText;
    bool useColor = false;
    QColor textColor;
    // Where the view last drew the row; empty while it is scrolled out of view.
    QRect shownRect;
};

#endif // MULTILISTITEM_H
