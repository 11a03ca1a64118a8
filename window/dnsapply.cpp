// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/mainwindow.h"

#include "core/bestserver.h"
#include "core/changetext.h"
#include "core/pingsummary.h"
#include "network/profilereader.h"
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
    // Only the server of this test, confirmed for it, is written.
    const ProfileChange change { ProfileChange::Apply, device, QHostAddress(bestDns),
                                 testGeneration };
    changeProfile(change,
                  [this, change](const ProfileState &state, const DeviceConnection &connection) {
                      return confirmApply(change, state, connection);
                  });
}

std::optional<MainWindow::ConfirmedChange>
MainWindow::confirmApply(const ProfileChange &change, const ProfileState &state,
                         const DeviceConnection &connection)
{
    const ProfileDns::Settings &current = state.profile->settings;
    QHostAddress server = change.server;
    QString text = tr("将重启网络以生效，确认？");
    // NetworkManager refuses IPv6 servers for such a profile: the best IPv4 server is offered.
    if (server.protocol() == QAbstractSocket::IPv6Protocol
        && !ProfileDns::takesServers(current.ipv6)) {
        const QString refused = tr("网卡 %1 的网络连接不用 IPv6（ipv6.method %2），不能使用 IPv6 "
                                   "服务器 %3。")
                                    .arg(change.device, current.ipv6.method, server.toString());
        const QString fallback = fastestIpv4Server();
        if (fallback.isEmpty()) {
            OkBox::warning(this, tr("错误"),
                           refused + QLatin1Char('\n')
                               + tr("本次测试中没有应答的 IPv4 服务器，未作任何更改。"));
            return std::nullopt;
        }
        server = QHostAddress(fallback);
        text = refused + QLatin1Char('\n')
            + tr("改用本次测试中最佳的 IPv4 服务器 %1？将重启网络以生效。").arg(fallback);
    }
    text += QLatin1Char('\n')
        + tr("网卡 %1 的DNS服务器将改为 %2。").arg(change.device, server.toString())
        + QLatin1Char('\n') + ChangeText::nowUses(*state.profile);
    // A VPN's servers usually come first: the success box tells whether ours is in effect.
    if (connection.vpnOver)
        text += QLatin1Char('\n')
            + tr("网卡 %1 上还有 VPN 连接，它的DNS服务器可能优先使用。").arg(change.device);
    // Without NetworkManager's bus the settings as they are cannot be kept for an undo.
    const bool keep = state.keptError.isEmpty() && !state.kept;
    if (!state.keptError.isEmpty())
        text += QLatin1Char('\n') + tr("无法保存现在的DNS设置，之后不能恢复它们。");

    // The box runs a nested event loop: a list that arrives meanwhile resets the test, and the
    // window may go.
    const QPointer<MainWindow> self(this);
    const auto answer = QMessageBox::warning(this, tr("警告"), text,
                                             QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (!self || answer != QMessageBox::Yes)
        return std::nullopt;
    // The first apply keeps what the profile had; a later one keeps that, never a server of ours.
    ConfirmedChange confirmed;
    confirmed.write.settings = ProfileDns::changes(current, DnsPlan::forApply(current, server));
    if (keep)
        confirmed.write.keep = ProfileDns::keptText(current);
    confirmed.server = server.toString();
    return confirmed;
}

QString MainWindow::fastestIpv4Server() const
{
    // Ranked as the best server of the run is: a server that lost replies never wins over one
    // that lost none.
    QVector<PingReading> readings;
    QVector<int> indexes;
    for (int i = 0; i < dnsList.size() && i < pingReadings.size(); ++i) {
        if (QHostAddress(dnsList.at(i)).protocol() != QAbstractSocket::IPv4Protocol
            || !pingReadings.at(i).answered())
            continue;
        readings << pingReadings.at(i);
        indexes << i;
    }
    if (indexes.isEmpty())
        return {};
    return dnsList.at(indexes.at(BestServer::index(readings)));
}
