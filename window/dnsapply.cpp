// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/mainwindow.h"

#include "network/networkutils.h"
#include "window/failuremessage.h"
#include "window/mainwindowform.h"
#include "window/pingsummary.h"

#include <QComboBox>
#include <QDebug>
#include <QHostAddress>
#include <QMessageBox>
#include <QPointer>

void MainWindow::setDns()
{
    if (testing) {
        QMessageBox::warning(ui->centralWidget, tr("错误"), tr("请先qingdai"), QMessageBox::Ok,
                             QMessageBox::NoButton);
        return;
    }
    if (bestDns.isEmpty()) {
        QMessageBox::warning(ui->centralWidget, tr("错误"), tr("请先进行测试"), QMessageBox::Ok,
                             QMessageBox::NoButton);
        return;
    }
    if (dnsApplied) {
        QMessageBox::information(this, tr("请重新测试"), tr("您已经设置过了，请重新测试一遍。"),
                                 QMessageBox::Ok, QMessageBox::NoButton);
        return;
    }
    if (refusedWhileUnderWay())
        return;
    // Every average was 999: the chosen server never answered and must not become the system's.
    if (pingResults.value(bestIndex) == PingSummary::failureValue()) {
        QMessageBox::warning(this, tr("错误"), tr("没有服务器应答，未作任何更改。"),
                             QMessageBox::Ok, QMessageBox::NoButton);
        return;
    }
    if (QHostAddress(bestDns).isNull()) {
        QMessageBox::warning(this, tr("错误"), tr("最优服务器不是IP地址，未作任何更改。"),
                             QMessageBox::Ok, QMessageBox::NoButton);
        return;
    }
    const QString device = ui->comboBox_hw->currentText().split(QLatin1Char(':')).constFirst();
    if (device.isEmpty()) {
        QMessageBox::warning(this, tr("错误"), tr("没有可用的网卡，未作任何更改。"),
                             QMessageBox::Ok, QMessageBox::NoButton);
        return;
    }
    // The box runs a nested event loop: a list that arrives meanwhile resets the test, and the
    // window may go. Only the server the user confirmed, for the test it belongs to, is written.
    const int confirmedTest = testGeneration;
    const QHostAddress confirmedServer(bestDns);
    const QPointer<MainWindow> self(this);
    const auto answer = QMessageBox::warning(
        this, tr("警告"),
        tr("将重启网络以生效，确认？") + QLatin1Char('\n')
            + tr("网卡 %1 的DNS服务器将改为 %2。").arg(device, confirmedServer.toString()),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (!self || answer != QMessageBox::Yes || testReplaced(confirmedTest)
        || refusedWhileUnderWay())
        return;

    // Under way from here until its outcome box has been closed, whatever happens meanwhile.
    changeUnderWay = true;
    lookUpProfile(device,
                  [this, confirmedTest, confirmedServer, device](const QString &uuid,
                                                                 const StepFailure &listing) {
                      const QPointer<MainWindow> self(this);
                      if (testReplaced(confirmedTest)) {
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
                      changeDns(confirmedServer, uuid, confirmedTest, device);
                  });
}

void MainWindow::changeDns(const QHostAddress &server, const QString &uuid, int confirmedTest,
                           const QString &device)
{
    // One handler of each kind per instance, however often a failed apply is retried, so that
    // one outcome shows one box. The window is the context: a closed window hears nothing.
    disconnect(networkUtils, nullptr, this, nullptr);
    const QString done = tr("网卡 %1 的DNS服务器已改为 %2。").arg(device, server.toString());
    connect(networkUtils, &NetworkUtils::restartSuccessed, this, [this, confirmedTest, done] {
        const QPointer<MainWindow> self(this);
        QMessageBox::information(this, tr("成功"), tr("重启成功") + QLatin1Char('\n') + done,
                                 QMessageBox::Ok, QMessageBox::NoButton);
        if (!self)
            return;
        // A reset since the confirmation began a new test, which nothing has applied yet.
        if (confirmedTest == testGeneration)
            dnsApplied = true;
        changeUnderWay = false;
    });
    connect(networkUtils, &NetworkUtils::changeFailed, this, [this](const StepFailure &failure) {
        const QPointer<MainWindow> self(this);
        QMessageBox::warning(this, tr("错误"), FailureMessage::forStep(failure).text(),
                             QMessageBox::Ok, QMessageBox::NoButton);
        if (self)
            changeUnderWay = false;
    });
    networkUtils->changeDns(server, uuid);
}

bool MainWindow::testReplaced(int confirmedTest)
{
    if (confirmedTest == testGeneration)
        return false;
    QMessageBox::warning(
        this, tr("请重新测试"),
        tr("服务器列表已更改，测试结果已失效：请重新测试，然后再设置。未作任何更改。"),
        QMessageBox::Ok, QMessageBox::NoButton);
    return true;
}

bool MainWindow::applyUnderWay() const
{
    return changeUnderWay;
}

bool MainWindow::refusedWhileUnderWay()
{
    if (!applyUnderWay())
        return false;
    QMessageBox::information(this, tr("请稍候"), tr("正在设置DNS服务器，请稍候。"), QMessageBox::Ok,
                             QMessageBox::NoButton);
    return true;
}

void MainWindow::showUuidWarning(const FailureMessage::Message &reason)
{
    QString text = tr("无法获取硬件UUID，请确认选择了正确的网络设备");
    if (!reason.isEmpty())
        text += QLatin1Char('\n') + reason.text();
    QMessageBox::warning(ui->centralWidget, tr("错误"), text, QMessageBox::Ok,
                         QMessageBox::NoButton);
}
