// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/mainwindow.h"

#include "window/okbox.h"

#include <QMessageBox>
#include <QPointer>

void MainWindow::undoDns()
{
    // Reactivating the profile would cut the pings of a run short.
    if (testing) {
        OkBox::warning(this, tr("错误"), tr("正在测试，请等待测试结束后再恢复自动获取DNS。"));
        return;
    }
    if (refusedWhileUnderWay())
        return;
    const QString device = chosenDevice();
    if (device.isEmpty())
        return;
    // The box runs a nested event loop, during which the window may go. The undo needs no test
    // result, so a reset, then or later, changes nothing it relies on.
    const QPointer<MainWindow> self(this);
    const auto answer = QMessageBox::warning(
        this, tr("警告"),
        tr("网卡 %1 的DNS服务器将恢复为自动获取，它的网络连接将重启，确认？").arg(device),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (!self || answer != QMessageBox::Yes || refusedWhileUnderWay())
        return;
    changeProfile({ ProfileChange::Undo, device, QHostAddress(), 0 }); // no server, no test
}
