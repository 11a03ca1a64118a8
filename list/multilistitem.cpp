// SPDX-License-Identifier: GPL-3.0-or-later
#include "list/multilistitem.h"

#include "list/rowcolours.h"

#include <QPainter>
#include <QPainterPath>

// Holds one server's address and summary and paints them in the cells the view hands it.
// Background and text both take their colours from rowColours for the same index and selection, so
// they match. Painting the background also records the row's place, which accessibility and the
// focus mark read.
MultiListItem::MultiListItem(const QString &address, const QString &result)
    : dnsAddress(address)
    , resultText(result)
{
}

bool MultiListItem::sameAs(DSimpleListItem *item)
{
    if (!item)
        return false;
    const auto *other = static_cast<MultiListItem *>(item);
    return other->resultText == resultText && other->dnsAddress == dnsAddress;
}

void MultiListItem::drawBackground(QRect rect, QPainter *painter, int index, bool isSelect,
                                   bool /*isHover*/)
{
    // Recorded before the early return below, so a row with no ground colour still has a known
    // place.
    shownRect = rect;
    // The view hands the painter in almost transparent.
    painter->setOpacity(1.0);
    const RowColours colours = rowColours(index, isSelect);
    if (!colours.ground.isValid())
        return;
    QPainterPath path;
    path.addRect(QRectF(rect));
    painter->fillPath(path, colours.ground);
}

void MultiListItem::drawForeground(QRect rect, QPainter *painter, int column, int index,
                                   bool isSelect, bool /*isHover*/)
{
    painter->setOpacity(1.0);
    const RowColours colours = rowColours(index, isSelect);
    painter->setPen(useColor ? colours.textFor(textColor) : colours.text);

    // Only columns 1 and 2 carry text; column 0 draws nothing.
    QString text;
    if (column == 1)
        text = dnsAddress;
    else if (column == 2)
        text = resultText;
    else
        return;
    // Ten pixels are left free on each side: a cell 300 wide gives the text 280.
    const QRect textRect(rect.x() + 10, rect.y(), rect.width() - 20, rect.height());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text);
}

void MultiListItem::setColor(bool useColor, const QColor &color)
{
    this->useColor = useColor;
    textColor = color;
}
