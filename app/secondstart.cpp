// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/secondstart.h"

#include "common/nativewayland.h"

#include <DApplication>

#include <QWidget>

DWIDGET_USE_NAMESPACE

namespace SecondStart {
void showWindowOnEachStart(DApplication &app, QWidget &window)
{
    QObject::connect(&app, &DApplication::newInstanceStarted, &window, [&window] {
        window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        window.show();
        window.raise();
        // Qt's Wayland platform cannot ask for the focus and only warns; the compositor decides.
        if (!NativeWayland::active())
            window.activateWindow();
    });
}
} // namespace SecondStart
