// SPDX-License-Identifier: GPL-3.0-or-later
#include "list/rowcolours.h"

#include "common/theme.h"

// Picks a list row's ground and text colours from its index, selection and theme. rowColours()
// branches on the theme, and only the dark branch sets keepReadable, so textFor() adjusts a row's
// own colour against the ground there and returns it unchanged in the light theme.
QColor RowColours::textFor(const QColor &own) const
{
    return keepReadable ? Theme::readableOn(own, ground) : own;
}

namespace {
RowColours lightRowColours(int index, bool selected)
{
    RowColours colours;
    // Selection wins over the stripe: a selected row 1 is blue, unselected it is grey. An
    // unselected row 0 or 2 matches neither test and keeps the invalid ground.
    if (selected)
        colours.ground = QColor(QStringLiteral("#2CA7F8"));
    else if (index % 2 == 1)
        colours.ground = QColor(QStringLiteral("#D8D8D8"));
    colours.text = QColor(selected ? QStringLiteral("#FFFFFF") : QStringLiteral("#000000"));
    return colours;
}

RowColours darkRowColours(const QPalette &palette, int index, bool selected)
{
    RowColours colours;
    colours.keepReadable = true;
    // Every row is filled: the view lets the window's ground show through the rows it leaves.
    const QColor &base = palette.color(QPalette::Base);
    const QColor &text = palette.color(QPalette::Text);
    if (selected) {
        colours.ground = palette.color(QPalette::Highlight);
        // Needs the ground assigned just before, as the text is fitted to it.
        colours.text = Theme::readableOn(palette.color(QPalette::HighlightedText), colours.ground);
        return colours;
    }
    if (index % 2 == 1) {
        // The stripe: the ground a little towards the text.
        colours.ground = Theme::mixed(base, text, 0.1);
    } else {
        colours.ground = base;
    }
    colours.text = Theme::readableOn(text, colours.ground);
    return colours;
}

} // namespace

RowColours rowColours(int index, bool selected)
{
    if (Theme::isDark())
        return darkRowColours(Theme::palette(), index, selected);
    return lightRowColours(index, selected);
}
