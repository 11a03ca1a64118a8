// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef NATIVEWAYLAND_H
#define NATIVEWAYLAND_H

#include <QRect>

class QScreen;
class QWidget;

// What the program does differently on Qt's native Wayland platform, where DTK cannot draw its
// frame, Qt draws its own title bars and cannot tell where the desktop's panels are. Elsewhere
// every function leaves things as they are.
namespace NativeWayland {
bool active();

// Called once before the main window is shown: DTK's strip becomes the window's only title bar,
// able to move the window, and every other window keeps a title that reads and survives being
// maximized. Learns the area the compositor leaves beside its panels.
void prepare(QWidget &window);

// The screen's available area as the session leaves it. Qt reports the whole output on Wayland;
// this is what the compositor gives a maximized window there, or the output less room for a
// panel and a title bar where it does not tell, as on XWayland where the window manager announces
// no work area.
QRect availableGeometry(QScreen *screen);

} // namespace NativeWayland

#endif // NATIVEWAYLAND_H
