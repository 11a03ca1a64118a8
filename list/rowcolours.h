#ifndef ROWCOLOURS_H
#define ROWCOLOURS_H

#include <QColor>
#include <QPalette>

// The colours a row of the result list is drawn in: fixed ones in the light theme, the palette's
// in the dark theme, where every text keeps a contrast of at least 4.5:1 on its row.
struct RowColours
{
    QColor ground; // invalid: the row is not filled
    QColor text;
    bool keepReadable = false;

    // The colour a row given a colour of its own (the best server's red) draws its text in.
    QColor textFor(const QColor &own) const;
};

RowColours lightRowColours(int index, bool selected);
RowColours darkRowColours(const QPalette &palette, int index, bool selected);
// The colours of the current theme.
RowColours rowColours(int index, bool selected);

#endif // ROWCOLOURS_H
