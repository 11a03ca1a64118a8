// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/mainwindow.h"

#include "network/networkutils.h"
#include "window/failuremessage.h"
#include "window/mainwindowform.h"

#include <DTitlebar>

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>

void MainWindow::addRestoreEntry()
{
    // DTK appends its own entries (help, about, exit) when the menu is first opened.
    QMenu *menu = titlebar()->menu();
    QAction *entry = menu->addAction(tr("恢复自动获取DNS"));
    menu->addSeparator();
    connect(entry, &QAction::triggered, this, [this] { restoreAutoDns(); });
}

void MainWindow::restoreAutoDns()
{
    // Reactivating the profile would cut the pings of a run short.
    if (testing) {
        QMessageBox::warning(this, tr("错误"), tr("正在测试，请等待测试结束后再恢复自动获取DNS。"),
                             QMessageBox::Ok, QMessageBox::NoButton);
        return;
    }
    if (refusedWhileUnderWay())
        return;
    const QString device = ui->comboBox_hw->currentText().split(QLatin1Char(':')).constFirst();
    if (device.isEmpty()) {
        QMessageBox::warning(this, tr("错误"), tr("没有可用的网卡，未作任何更改。"),
                             QMessageBox::Ok, QMessageBox::NoButton);
        return;
    }
    // The box runs a nested event loop, during which the window may go. The restore needs no
    // test result, so a reset, then or later, changes nothing it relies on.
    const QPointer<MainWindow> self(this);
    const auto answer = QMessageBox::warning(
        this, tr("警告"),
        tr("网卡 %1 的DNS服务器将恢复为自动获取，它的网络连接将重启，确认？").arg(device),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (!self || answer != QMessageBox::Yes || refusedWhileUnderWay())
        return;

    // Under way from here until its outcome box has been closed, whatever happens meanwhile.
    changeUnderWay = true;
    lookUpProfile(device, [this](const QString &uuid, const StepFailure &listing) {
        if (uuid.isEmpty()) {
            const QPointer<MainWindow> self(this);
            showUuidWarning(FailureMessage::forLookup(listing));
            if (self)
                changeUnderWay = false;
            return;
        }
        restoreProfile(uuid);
    });
}

void MainWindow::restoreProfile(const QString &uuid)
{
    // One handler of each kind per instance, as for an apply; the window is the context.
    disconnect(networkUtils, nullptr, this, nullptr);
    connect(networkUtils, &NetworkUtils::autoDnsRestored, this, [this] {
        // The profile no longer holds the best server, so it may be applied again.
        dnsApplied = false;
        const QPointer<MainWindow> self(this);
        QMessageBox::information(this, tr("成功"), tr("已恢复自动获取DNS"), QMessageBox::Ok,
                                 QMessageBox::NoButton);
        if (self)
            changeUnderWay = false;
    });
    connect(networkUtils, &NetworkUtils::restoreFailed, this, [this](const StepFailure &failure) {
        const QPointer<MainWindow> self(this);
        QMessageBox::warning(
            this, tr("错误"),
            tr("恢复自动获取DNS失败：%1").arg(FailureMessage::forStep(failure).text()),
            QMessageBox::Ok, QMessageBox::NoButton);
        if (self)
            changeUnderWay = false;
    });
    networkUtils->restoreAutoDns(uuid);
}
