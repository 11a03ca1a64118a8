// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/secondstart.h"

#include "common/nativewayland.h"
#include "core/texts.h"

#include <DApplication>

#include <QMessageBox>
#include <QWidget>

DWIDGET_USE_NAMESPACE

namespace {
void bringToFront(QWidget &widget)
{
    widget.setWindowState((widget.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    widget.show();
    widget.raise();
    // Qt's Wayland platform cannot ask for the focus and only warns; the compositor decides.
    if (!NativeWayland::active())
        widget.activateWindow();
}
} // namespace

namespace SecondStart {
void showWindowOnEachStart(DApplication &app, QWidget &window)
{
    QObject::connect(&app, &DApplication::newInstanceStarted, &window,
                     [&window] { bringToFront(window); });
}

FinishingNotice::FinishingNotice(DApplication &app, const QString &device)
    : device(device)
{
    connect(&app, &DApplication::newInstanceStarted, this, &FinishingNotice::show);
}

FinishingNotice::~FinishingNotice() = default;

void FinishingNotice::show()
{
    if (!box) {
        // Shown, not run: the change goes on meanwhile, and the program ends with it.
        box = std::make_unique<QMessageBox>(
            QMessageBox::Information, Texts::tr("请稍候"),
            Texts::tr("正在完成网卡 %1 的DNS设置，请稍候。完成后即可重新打开本程序。").arg(device),
            QMessageBox::Ok);
    }
    bringToFront(*box);
}
} // namespace SecondStart
