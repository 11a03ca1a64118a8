// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef ROWCOLOURS_H
#define ROWCOLOURS_H

#include <QColor>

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

// The colours of the row at the index in the current theme.
RowColours rowColours(int index, bool selected);

#endif // ROWCOLOURS_H
