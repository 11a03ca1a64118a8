// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/mainwindow.h"

#include "core/changetext.h"
#include "network/profilereader.h"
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
    // The undo needs no test result, so a reset, then or later, changes nothing it relies on.
    changeProfile({ ProfileChange::Undo, device, QHostAddress(), 0 },
                  [this, device](const ProfileState &state, const DeviceConnection &) {
                      return confirmUndo(device, state);
                  });
}

std::optional<MainWindow::ConfirmedChange> MainWindow::confirmUndo(const QString &device,
                                                                   const ProfileState &state)
{
    const ProfileDns::Settings &current = state.profile->settings;
    const DnsPlan::Undo undo = DnsPlan::undoFor(current, state.kept);
    const QString now = ChangeText::nowUses(*state.profile);
    if (undo == DnsPlan::Undo::NoAutomaticSource) {
        QString text
            = tr("网卡 %1 的网络连接用固定的IP地址，没有自动获取DNS服务器的来源：恢复为自动"
                 "获取后它就没有DNS服务器了。未作任何更改。")
                  .arg(device)
            + QLatin1Char('\n') + now;
        if (!state.keptError.isEmpty())
            text += QLatin1Char('\n') + tr("无法读取之前保存的DNS设置。");
        OkBox::information(this, tr("恢复自动获取DNS"), text);
        return std::nullopt;
    }
    QString after = now;
    if (!state.keptError.isEmpty())
        after += QLatin1Char('\n') + tr("无法读取之前保存的DNS设置，只能恢复为自动获取。");
    const ProfileDns::Settings target = DnsPlan::forUndo(current, state.kept);
    const bool putBack = undo == DnsPlan::Undo::PutBack;
    const QString question = putBack
        ? tr("网卡 %1 的DNS服务器将恢复为：%2。它的网络连接将重启，确认？")
              .arg(device, ChangeText::servers(target))
        : tr("网卡 %1 的DNS服务器将恢复为自动获取，它的网络连接将重启，确认？").arg(device);

    // The box runs a nested event loop, during which the window may go.
    const QPointer<MainWindow> self(this);
    const auto answer = QMessageBox::warning(this, tr("警告"), question + QLatin1Char('\n') + after,
                                             QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (!self || answer != QMessageBox::Yes)
        return std::nullopt;
    ConfirmedChange confirmed;
    confirmed.write.settings = ProfileDns::changes(current, target);
    confirmed.write.forget = putBack;
    confirmed.changed = putBack
        ? tr("网卡 %1 的DNS服务器已恢复为：%2。").arg(device, ChangeText::servers(target))
        : tr("已恢复自动获取DNS");
    // Whichever of the servers that come back is first: the in-effect line names it.
    return confirmed;
}
