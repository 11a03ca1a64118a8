#include "window/mainwindow.h"

#include "network/networkutils.h"
#include "window/mainwindowform.h"
#include "window/pingsummary.h"

#include <QComboBox>
#include <QDebug>
#include <QHostAddress>
#include <QMessageBox>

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
    if (applyUnderWay()) {
        QMessageBox::information(this, tr("请稍候"), tr("正在设置DNS服务器，请稍候。"),
                                 QMessageBox::Ok, QMessageBox::NoButton);
        return;
    }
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
    if (QMessageBox::warning(this, tr("警告"), tr("将重启网络以生效，确认？"),
                             QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        != QMessageBox::Yes)
        return;

    const QString device = ui->comboBox_hw->currentText().split(QLatin1Char(':')).constFirst();
    lookUpProfile(device, [this](const QString &uuid, const StepFailure &) {
        if (uuid.isEmpty()) {
            showUuidWarning();
            return;
        }
        changeDns(uuid);
    });
}

void MainWindow::changeDns(const QString &uuid)
{
    // One handler of each kind per instance, however often a failed apply is retried, so that
    // one outcome shows one box. The window is the context: a closed window hears nothing.
    disconnect(networkUtils, nullptr, this, nullptr);
    connect(networkUtils, &NetworkUtils::restartSuccessed, this, [this] {
        QMessageBox::information(this, tr("成功"), tr("重启成功"), QMessageBox::Ok,
                                 QMessageBox::NoButton);
        dnsApplied = true;
    });
    connect(networkUtils, &NetworkUtils::changeFailed, this, [this](const StepFailure &failure) {
        QString reason = failure.command + QStringLiteral(": ");
        if (failure.kind == StepFailure::Kind::ExitCode)
            reason += QStringLiteral("exit code %1").arg(failure.exitCode);
        else if (failure.kind == StepFailure::Kind::TimedOut)
            reason += QStringLiteral("no answer within %1 s").arg(failure.timeLimitMs / 1000.0);
        else
            reason += failure.errorString;
        if (!failure.standardError.isEmpty())
            reason += QStringLiteral(": ") + failure.standardError;
        QMessageBox::warning(this, tr("错误"), tr("设置DNS服务器失败：%1").arg(reason),
                             QMessageBox::Ok, QMessageBox::NoButton);
    });
    networkUtils->changeDns(QHostAddress(bestDns), uuid);
}

bool MainWindow::applyUnderWay() const
{
    return lookingUpProfile() || networkUtils->isChanging();
}

void MainWindow::showUuidWarning()
{
    QMessageBox::warning(ui->centralWidget, tr("错误"),
                         tr("无法获取硬件UUID，请确认选择了正确的网络设备"), QMessageBox::Ok,
                         QMessageBox::NoButton);
}
