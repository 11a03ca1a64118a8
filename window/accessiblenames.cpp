// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/mainwindow.h"

#include "list/multilistview.h"
#include "window/mainwindowform.h"

#include <DTitlebar>

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

// What a screen reader says for the controls that show no text of their own, and the keyboard's
// way into the result list.
void MainWindow::initAccessibility()
{
    ui->label_DNS_exp->setAccessibleName(tr("域名解析过程"));
    ui->label_DNS_exp->setAccessibleDescription(tr(
        "客户端电脑向DNS服务器发送域名，DNS服务器返回IP地址，电脑再按IP地址向网站服务器请求网页，"
        "网站服务器返回网页内容"));
    ui->progressBar->setAccessibleName(tr("测试进度"));
    ui->label_ip->setBuddy(ui->comboBox_hw);
    if (auto *menuButton
        = titlebar()->findChild<QWidget *>(QStringLiteral("DTitlebarDWindowOptionButton")))
        menuButton->setAccessibleName(tr("主菜单"));

    // The list joins the focus chain last; Tab reaches it right after the buttons above it.
    setTabOrder(ui->update_DNS_List, listView);
}
