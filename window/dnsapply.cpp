#include "window/mainwindow.h"

#include "network/childprocess.h"
#include "network/networkutils.h"
#include "window/connectionuuid.h"
#include "window/mainwindowform.h"
#include "window/pingsummary.h"

#include <QComboBox>
#include <QDebug>
#include <QHostAddress>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>

namespace {
const char lookupProgram[] = "/bin/bash";
// The interface name reaches the shell as its positional parameter $1 and grep as a fixed
// string, so no name can change what runs.
const char lookupCommand[] = "nmcli con show | grep -F -- \"$1\"";
} // namespace

int MainWindow::lookupTimeLimitMs = 30000;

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
    // With no name every line would match and an unrelated profile would be picked.
    if (device.isEmpty()) {
        showUuidWarning();
        return;
    }

    startLookup(device, [this, device](QProcess *process) { lookupFinished(process, device); });
}

void MainWindow::startLookup(const QString &device, const std::function<void(QProcess *)> &finished)
{
    // A group of its own, so that a reset, the window's end or the time limit ends the whole
    // pipeline and not just the shell.
    auto *process = new ProcessGroupLeader(this);
    lastConnection = connect(process, &QProcess::errorOccurred, process,
                             [](QProcess::ProcessError error) { qDebug() << "ERROR" << error; });
    connectionList << lastConnection;
    lastConnection = connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished),
                             process, [process, finished] { finished(process); });
    connectionList << lastConnection;
    process->start(
        QLatin1String(lookupProgram),
        { QStringLiteral("-c"), QLatin1String(lookupCommand), QStringLiteral("bash"), device },
        QIODevice::ReadWrite);
    processList << process;
    // A listing that never ends would keep every later apply refused as "under way"; once it is
    // killed, the result handler finds no UUID in what arrived and says so.
    QTimer::singleShot(lookupTimeLimitMs, process, [process] { killProcess(process); });
}

void MainWindow::lookupFinished(QProcess *process, const QString &device)
{
    const QString uuid = ConnectionUuid::fromListing(process->readAllStandardOutput(), device);
    if (uuid.isEmpty()) {
        showUuidWarning();
        return;
    }

    // One handler of each kind per instance, however often a failed apply is retried, so that
    // one outcome shows one box. The window is the context: a closed window hears nothing.
    disconnect(networkUtils, nullptr, this, nullptr);
    connect(networkUtils, &NetworkUtils::restartSuccessed, this, [this] {
        QMessageBox::information(this, tr("成功"), tr("重启成功"), QMessageBox::Ok,
                                 QMessageBox::NoButton);
        dnsApplied = true;
    });
    connect(networkUtils, &NetworkUtils::changeFailed, this, [this](const QString &reason) {
        QMessageBox::warning(this, tr("错误"), tr("设置DNS服务器失败：%1").arg(reason),
                             QMessageBox::Ok, QMessageBox::NoButton);
    });
    networkUtils->changeDns(QHostAddress(bestDns), uuid);
}

bool MainWindow::applyUnderWay() const
{
    const QProcess *last = processList.isEmpty() ? nullptr : processList.constLast();
    const bool lookingUp = last && last->program() == QLatin1String(lookupProgram)
        && last->state() != QProcess::NotRunning;
    return lookingUp || networkUtils->isChanging();
}

void MainWindow::showUuidWarning()
{
    QMessageBox::warning(ui->centralWidget, tr("错误"),
                         tr("无法获取硬件UUID，请确认选择了正确的网络设备"), QMessageBox::Ok,
                         QMessageBox::NoButton);
}
