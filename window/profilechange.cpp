// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/mainwindow.h"

#include "core/failuremessage.h"
#include "network/networkutils.h"
#include "window/mainwindowform.h"
#include "window/okbox.h"

#include <QComboBox>
#include <QPointer>

QString MainWindow::changeBeingFinished()
{
    return NetworkUtils::releasedChange();
}

void MainWindow::finishChanges()
{
    NetworkUtils::finishReleased();
}

QString MainWindow::chosenDevice()
{
    // An entry is "name:address".
    QString device = ui->comboBox_hw->currentText().split(QLatin1Char(':')).constFirst();
    if (device.isEmpty())
        OkBox::warning(this, tr("错误"), tr("没有可用的网卡，未作任何更改。"));
    return device;
}

bool MainWindow::refusedWhileUnderWay()
{
    if (!changeUnderWay)
        return false;
    OkBox::information(this, tr("请稍候"), tr("正在设置DNS服务器，请稍候。"));
    return true;
}

bool MainWindow::testReplaced(int confirmedTest)
{
    if (confirmedTest == testGeneration)
        return false;
    OkBox::warning(this, tr("请重新测试"),
                   tr("服务器列表已更改，测试结果已失效：请重新测试，然后再设置。未作任何更改。"));
    return true;
}

void MainWindow::changeProfile(const ProfileChange &change)
{
    // Under way from here until its outcome box has been closed, whatever happens meanwhile.
    changeUnderWay = true;
    changeDevice = change.device;
    // A server that answers ping but no name query would break every lookup of the machine.
    if (change.purpose == ProfileChange::Apply)
        checkServer(change, [this](const ProfileChange &checked) { findAndWriteProfile(checked); });
    else
        findAndWriteProfile(change);
}

void MainWindow::findAndWriteProfile(const ProfileChange &change)
{
    const auto found = [this, change](const QString &uuid, const StepEnd &listing) {
        const QPointer<MainWindow> self(this);
        // An apply writes the best server of the test it was confirmed for; an undo needs none.
        if (change.purpose == ProfileChange::Apply && testReplaced(change.confirmedTest)) {
            if (self)
                changeUnderWay = false;
            return;
        }
        if (uuid.isEmpty()) {
            showUuidWarning(FailureMessage::forLookup(listing));
            if (self)
                changeUnderWay = false;
            return;
        }
        writeProfile(change, uuid);
    };
    lookUpProfile(change.device, found);
}

void MainWindow::writeProfile(const ProfileChange &change, const QString &uuid)
{
    const bool apply = change.purpose == ProfileChange::Apply;
    const QString changed
        = tr("网卡 %1 的DNS服务器已改为 %2（域名查询应答 %3 毫秒）。")
              .arg(change.device, change.server.toString(), QString::number(change.dnsAnswerMs));
    const QString success
        = apply ? tr("重启成功") + QLatin1Char('\n') + changed : tr("已恢复自动获取DNS");
    const auto succeeded = [this, change, success] {
        // The profile no longer holds the best server, so it may be applied again.
        if (change.purpose == ProfileChange::Undo)
            dnsApplied = false;
        const QPointer<MainWindow> self(this);
        OkBox::information(this, tr("成功"), success);
        if (!self)
            return;
        // A reset since the confirmation began a new test, which nothing has applied yet.
        if (change.purpose == ProfileChange::Apply && change.confirmedTest == testGeneration)
            dnsApplied = true;
        changeUnderWay = false;
    };
    const auto failed = [this, apply](const StepEnd &failure) {
        const QString reason = FailureMessage::forStep(failure).text();
        const QPointer<MainWindow> self(this);
        OkBox::warning(this, tr("错误"),
                       apply ? reason : tr("恢复自动获取DNS失败：%1").arg(reason));
        if (self)
            changeUnderWay = false;
    };

    // One handler of each kind per instance, however often a failed change is retried, so that
    // one outcome shows one box. The window is the context: a closed window hears nothing.
    disconnect(networkUtils, nullptr, this, nullptr);
    if (apply) {
        connect(networkUtils, &NetworkUtils::restartSuccessed, this, succeeded);
        connect(networkUtils, &NetworkUtils::changeFailed, this, failed);
        networkUtils->changeDns(change.server, uuid);
    } else {
        connect(networkUtils, &NetworkUtils::autoDnsRestored, this, succeeded);
        connect(networkUtils, &NetworkUtils::restoreFailed, this, failed);
        networkUtils->restoreAutoDns(uuid);
    }
}

void MainWindow::showUuidWarning(const FailureMessage::Message &reason)
{
    QString text = tr("无法获取硬件UUID，请确认选择了正确的网络设备");
    if (!reason.isEmpty())
        text += QLatin1Char('\n') + reason.text();
    OkBox::warning(ui->centralWidget, tr("错误"), text);
}
