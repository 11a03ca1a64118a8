// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SCREENFIT_H
#define SCREENFIT_H

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Keeps the whole window, its frame included, on the screen it opens on. The diagram of the intro
// page dominates the window's size, so it is the part that gives way on a small screen.
namespace ScreenFit {
// The diagram's size, aspect ratio kept, that takes off what a frame of frameSize has too much for
// the available area; the diagram itself where the frame fits.
QSize shrunkDiagram(const QSize &diagram, const QSize &frameSize, const QSize &available);
// The top-left corner of a frame of frameSize centred in the available area, moved inside it
// where the frame is too big to be centred there.
QPoint framePosition(const QSize &frameSize, const QRect &available);
// Called on a shown window of fixed size: shrinks its diagram and places it inside the available
// area where it does not fit there as it is, and does so again once the window manager has
// framed it.
void fitToScreen(QWidget &window);
} // namespace ScreenFit

#endif // SCREENFIT_H
