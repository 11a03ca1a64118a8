// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef THEME_H
#define THEME_H

#include <QColor>
#include <QPalette>

// The light or dark theme the desktop asks for, and colours that stay readable in it.
namespace Theme {
bool isDark();
// The palette of the current theme. A desktop without DTK's integration leaves the application's
// palette light when the dark theme is chosen; DTK's own dark palette stands in for it then.
QPalette palette();
// WCAG's contrast ratio of two colours, from 1 (the same) to 21 (black on white).
double contrastRatio(const QColor &a, const QColor &b);
// The colour share of the way from one colour to another (0: from, 1: to).
QColor mixed(const QColor &from, const QColor &to, double share);
// The colour itself where it reaches 4.5:1 on the ground, else the nearest mix of it with white
// or black (the one that contrasts more with the ground) that does.
QColor readableOn(const QColor &colour, const QColor &ground);
} // namespace Theme

#endif // THEME_H
