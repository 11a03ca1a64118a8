// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/mainwindow.h"

#include "core/pingsummary.h"
#include "window/mainwindowform.h"
#include "window/okbox.h"

#include <QHostAddress>
#include <QMessageBox>
#include <QPointer>

void MainWindow::setDns()
{
    // Deliberate: the first two boxes have the central widget as parent, the others the window.
    if (testing) {
        // Deliberate: the text as the program has always shown it, "qingdai" in pinyin.
        OkBox::warning(ui->centralWidget, tr("错误"), tr("请先qingdai"));
        return;
    }
    if (bestDns.isEmpty()) {
        OkBox::warning(ui->centralWidget, tr("错误"), tr("请先进行测试"));
        return;
    }
    if (dnsApplied) {
        OkBox::information(this, tr("请重新测试"), tr("您已经设置过了，请重新测试一遍。"));
        return;
    }
    if (refusedWhileUnderWay())
        return;
    // Every average was 999: the chosen server never answered and must not become the system's.
    if (pingResults.value(bestIndex) == PingSummary::failureValue()) {
        OkBox::warning(this, tr("错误"), tr("没有服务器应答，未作任何更改。"));
        return;
    }
    if (QHostAddress(bestDns).isNull()) {
        OkBox::warning(this, tr("错误"), tr("最优服务器不是IP地址，未作任何更改。"));
        return;
    }
    const QString device = chosenDevice();
    if (device.isEmpty())
        return;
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
    changeProfile({ ProfileChange::Apply, device, confirmedServer, confirmedTest });
}
