// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef MULTILISTITEM_H
#define MULTILISTITEM_H

#include "core/pingreading.h"

#include <DSimpleListItem>

#include <QColor>
#include <QRect>
#include <QString>

#include <optional>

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
    // What the server's ping gave, once it has been measured: what a screen reader says of it.
    std::optional<PingReading> reading;
    // The row of the server a finished run chose, whatever colour it is drawn in.
    bool best = false;
    // Where the view last drew the row; empty while it is scrolled out of view.
    QRect shownRect;
};

#endif // MULTILISTITEM_H
