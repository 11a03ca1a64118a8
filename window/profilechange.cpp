// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/mainwindow.h"

#include "core/changetext.h"
#include "core/failuremessage.h"
#include "network/networkutils.h"
#include "network/profilereader.h"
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

void MainWindow::changeProfile(const ProfileChange &change, const Confirmation &confirm)
{
    // Under way from here until its outcome box has been closed, whatever happens meanwhile.
    changeUnderWay = true;
    lookUpProfile(
        change.device,
        [this, change, confirm](const DeviceConnection &connection, const StepEnd &lookup) {
            if (refusedForManager(change, connection))
                return;
            const QPointer<MainWindow> self(this);
            if (connection.manager != DeviceConnection::Manager::NetworkManager
                || connection.uuid.isEmpty()) {
                showUuidWarning(FailureMessage::forLookup(lookup));
                if (self)
                    changeUnderWay = false;
                return;
            }
            // What the profile holds now, for the confirmation to tell and the change to
            // start from.
            ProfileReader::read(this, connection.uuid, lookupTimeLimitMs,
                                [this, change, confirm, connection](const ProfileState &state) {
                                    confirmChange(change, confirm, connection, state);
                                });
        });
}

bool MainWindow::refusedForManager(const ProfileChange &change, const DeviceConnection &connection)
{
    // Writing NetworkManager's stand-in profile of an interface that another program set up would
    // make NetworkManager take it over, and the other program's settings would be gone.
    if (connection.manager == DeviceConnection::Manager::OtherProgram) {
        endChangeWithError(tr("网卡 %1 由其他程序管理，未作任何更改。").arg(change.device));
        return true;
    }
    if (connection.manager == DeviceConnection::Manager::None) {
        endChangeWithError(tr("NetworkManager 不管理网卡 %1，未作任何更改。").arg(change.device));
        return true;
    }
    return false;
}

void MainWindow::endChangeWithError(const QString &text)
{
    // The box runs a nested event loop, during which the window may go.
    const QPointer<MainWindow> self(this);
    OkBox::warning(this, tr("错误"), text);
    if (self)
        changeUnderWay = false;
}

bool MainWindow::changeStale(const ProfileChange &change)
{
    if (change.purpose != ProfileChange::Apply)
        return false;
    const QPointer<MainWindow> self(this);
    if (!testReplaced(change.confirmedTest))
        return false;
    if (self)
        changeUnderWay = false;
    return true;
}

void MainWindow::confirmChange(const ProfileChange &change, const Confirmation &confirm,
                               const DeviceConnection &connection, const ProfileState &state)
{
    const QString &uuid = connection.uuid;
    // Each box runs a nested event loop, during which the window may go.
    const QPointer<MainWindow> self(this);
    if (changeStale(change))
        return;
    if (!state.profile) {
        endChangeWithError(FailureMessage::forProfileRead(state.reading).text());
        return;
    }
    const std::optional<ConfirmedChange> confirmed = confirm(state, connection);
    if (!self)
        return;
    if (!confirmed) {
        changeUnderWay = false;
        return;
    }
    if (changeStale(change))
        return;
    if (change.purpose == ProfileChange::Undo) {
        writeProfile(change, uuid, *confirmed);
        return;
    }
    // A server that answers ping but no name query would break every lookup of the machine: the
    // one to be written, the IPv4 server offered in place of an IPv6 one included, is asked first.
    checkServer(change, QHostAddress(confirmed->server),
                [this, change, uuid, confirmed = *confirmed](int answerMs) {
                    ConfirmedChange answered = confirmed;
                    answered.changed
                        = tr("网卡 %1 的DNS服务器已改为 %2（域名查询应答 %3 毫秒）。")
                              .arg(change.device, confirmed.server, QString::number(answerMs));
                    writeProfile(change, uuid, answered);
                });
}

void MainWindow::writeProfile(const ProfileChange &change, const QString &uuid,
                              const ConfirmedChange &confirmed)
{
    const bool apply = change.purpose == ProfileChange::Apply;
    const QPointer<NetworkUtils> utils(networkUtils);
    const auto succeeded = [this, change, confirmed, utils] {
        // The profile no longer holds the best server, so it may be applied again.
        if (change.purpose == ProfileChange::Undo)
            dnsApplied = false;
        std::optional<DnsInEffect::Verdict> verdict;
        if (utils && utils->dnsInEffect())
            verdict = DnsInEffect::judge(*utils->dnsInEffect(), change.device, confirmed.server);
        QString text
            = confirmed.changed + QLatin1Char('\n') + ChangeText::inEffect(verdict, change.device);
        if (change.purpose == ProfileChange::Apply)
            text = tr("重启成功") + QLatin1Char('\n') + text;
        const QPointer<MainWindow> self(this);
        OkBox::information(this, tr("成功"), text);
        if (!self)
            return;
        // A reset since the confirmation began a new test, which nothing has applied yet.
        if (change.purpose == ProfileChange::Apply && change.confirmedTest == testGeneration)
            dnsApplied = true;
        changeUnderWay = false;
    };
    const QString undoFailed
        = confirmed.write.forget ? tr("恢复DNS服务器失败：%1") : tr("恢复自动获取DNS失败：%1");
    const auto failed = [this, apply, undoFailed](const StepEnd &failure) {
        const QString reason = FailureMessage::forStep(failure).text();
        endChangeWithError(apply ? reason : undoFailed.arg(reason));
    };

    // A window let go of while networkUtils writes names this interface to a start meanwhile.
    changeDevice = change.device;
    // One handler of each kind per instance, however often a failed change is retried, so that
    // one outcome shows one box. The window is the context: a closed window hears nothing.
    disconnect(networkUtils, nullptr, this, nullptr);
    if (apply) {
        connect(networkUtils, &NetworkUtils::restartSuccessed, this, succeeded);
        connect(networkUtils, &NetworkUtils::changeFailed, this, failed);
        networkUtils->changeDns(uuid, confirmed.write);
    } else {
        connect(networkUtils, &NetworkUtils::autoDnsRestored, this, succeeded);
        connect(networkUtils, &NetworkUtils::restoreFailed, this, failed);
        networkUtils->restoreDns(uuid, confirmed.write);
    }
}

void MainWindow::showUuidWarning(const FailureMessage::Message &reason)
{
    QString text = tr("无法获取硬件UUID，请确认选择了正确的网络设备");
    if (!reason.isEmpty())
        text += QLatin1Char('\n') + reason.text();
    OkBox::warning(ui->centralWidget, tr("错误"), text);
}
