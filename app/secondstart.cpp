// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/secondstart.h"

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
        window.activateWindow();
    });
}
} // namespace SecondStart
