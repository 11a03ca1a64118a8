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
    if (applyUnderWay()) {
        QMessageBox::information(this, tr("请稍候"), tr("正在设置DNS服务器，请稍候。"),
                                 QMessageBox::Ok, QMessageBox::NoButton);
        return;
    }
    const QString device = ui->comboBox_hw->currentText().split(QLatin1Char(':')).constFirst();
    if (device.isEmpty()) {
        QMessageBox::warning(this, tr("错误"), tr("没有可用的网卡，未作任何更改。"),
                             QMessageBox::Ok, QMessageBox::NoButton);
        return;
    }
    // The box runs a nested event loop, during which the window may go. The restore needs no
    // test result, so a reset meanwhile changes nothing it relies on.
    const QPointer<MainWindow> self(this);
    const auto answer = QMessageBox::warning(
        this, tr("警告"),
        tr("网卡 %1 的DNS服务器将恢复为自动获取，它的网络连接将重启，确认？").arg(device),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (!self || answer != QMessageBox::Yes)
        return;

    // A reset after this point ends the restore without a word, even one whose listing has
    // just ended.
    const int generation = testGeneration;
    lookUpProfile(device, [this, generation](const QString &uuid, const StepFailure &listing) {
        if (generation != testGeneration)
            return;
        if (uuid.isEmpty()) {
            showUuidWarning(FailureMessage::forLookup(listing));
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
        QMessageBox::information(this, tr("成功"), tr("已恢复自动获取DNS"), QMessageBox::Ok,
                                 QMessageBox::NoButton);
    });
    connect(networkUtils, &NetworkUtils::restoreFailed, this, [this](const StepFailure &failure) {
        QMessageBox::warning(
            this, tr("错误"),
            tr("恢复自动获取DNS失败：%1").arg(FailureMessage::forStep(failure).text()),
            QMessageBox::Ok, QMessageBox::NoButton);
    });
    networkUtils->restoreAutoDns(uuid);
}
