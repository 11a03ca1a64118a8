// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/mainwindow.h"

#include "common/pictures.h"
#include "list/multilistview.h"
#include "network/childguard.h"
#include "network/networkutils.h"
#include "window/mainwindowform.h"

#include <DGuiApplicationHelper>

#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>

#include <utility>

DGUI_USE_NAMESPACE

bool dnsApplied = false;

namespace {
// Where the icon's maker is credited; the anchor is shown as text only.
const char iconCreditAddress[] = "https://icons8.com/";

QString introText()
{
    return QStringLiteral("<font size='+2'><p "
                          "align='center'>优选适合的DNS服务器可以提高您的上网体验</p></font>")
        + QLatin1Char('\n')
        + QStringLiteral(
               "<font size='+0'>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp; "
               "DNS,全称叫做Domain Name "
               "System，即域名解析系统。在Internet上域名与IP地址之间是一一对应的，域名虽然便于人们"
               "记忆，"
               "但机器之间只能互相认识IP地址，他们之间的转换工作称之为域名解析，域名解析需要由专门"
               "的服务器来完"
               "成，DNS就是进行域名解析的服务器。<br/>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp; "
               "如果您遇到网页打开慢，网页打不开，页面被劫持，经常弹广告，很有可能是DNS服务器较差，"
               "不稳定，或者"
               "服务器被劫持导致。</font><br/>")
        + QStringLiteral("<a href=\"%1\">Dns icon</a>").arg(QLatin1String(iconCreditAddress))
        + QStringLiteral(" by Icons8");
}
} // namespace

MainWindow::MainWindow(QWidget *parent)
    : DMainWindow(parent)
    , ui(new MainWindowForm)
{
    ui->setupUi(this);
    // Deliberate: the window's title is not the program's name.
    setWindowTitle(tr("Ostrovel"));
    networkUtils = nullptr;
    resetTest();
    initView();
    initAccessibility();
    loadInterfaces();
    refreshList();
    initMenu();
}

MainWindow::~MainWindow()
{
    // A ping or a lookup still running would report its end into a window that is half gone.
    const QVector<QProcess *> processes = std::exchange(processList, {});
    for (QProcess *process : processes)
        discardProcess(process);
    discardProcess(profileLookup); // one that a reset left running
    // A change of a profile that has begun, an apply's or an undo's, runs to its end without
    // the window: a half-done one would leave the profile changed but not in effect. main waits
    // for it before the program ends.
    NetworkUtils::release(networkUtils, changeDevice);
    delete ui;
}

void MainWindow::initView()
{
    setWindowIcon(QIcon(Pictures::icon()));
    // Made current first: a page made current lays itself out, and the rich text would be laid
    // out for a page width that the window never has.
    ui->stackedWidget->setCurrentIndex(0);
    ui->label_intro->setWordWrap(true);
    ui->label_intro->setText(introText());

    ui->next_Intro_Btn->setText(tr("下一步"));
    ui->pre_Test_Btn->setText(tr("前一页"));
    ui->set_Result_Btn->setText(tr("进行设置"));
    ui->start_Test_Btn->setText(tr("开始测试"));
    ui->update_DNS_List->setText(tr("更新DNS列表"));

    ui->label_DNS_exp->setPixmap(Pictures::diagram());
    ui->label_DNS_exp->setScaledContents(true);
    ui->label_ip->setText(tr("请选择当前网卡"));

    connect(ui->next_Intro_Btn, &QPushButton::clicked, ui->next_Intro_Btn,
            [this] { ui->stackedWidget->setCurrentWidget(ui->page_Test); });
    connect(ui->pre_Test_Btn, &QPushButton::clicked, ui->pre_Test_Btn,
            [this] { ui->stackedWidget->setCurrentWidget(ui->page_Intro); });
    connect(ui->set_Result_Btn, &QPushButton::clicked, ui->set_Result_Btn, [this] { setDns(); });
    connect(ui->start_Test_Btn, &QPushButton::clicked, this, &MainWindow::startTest);

    pingCount = 3;
    listView = new MultiListView();
    ui->horizontalLayout_dns_and_sec->addWidget(listView);
    // The rows take their colours from the theme as they paint; the view does not repaint itself.
    connect(DGuiApplicationHelper::instance(), &DGuiApplicationHelper::themeTypeChanged, this,
            [this] { listView->update(); });
    testProgressBar = ui->progressBar;
    testProgressBar->setMinimum(0);

    takeServerList({ QStringLiteral("114.114.114.114"), QStringLiteral("114.114.115.115"),
                     QStringLiteral("223.5.5.5"), QStringLiteral("223.6.6.6"),
                     QStringLiteral("112.124.47.27") });
}

void MainWindow::takeServerList(const QStringList &servers)
{
    // In the order a downloaded list has always been taken in.
    dnsList.clear();
    resetTest();
    dnsList << servers;
    dnsCount = dnsList.size();
    processList.resize(dnsCount);
    testProgressBar->setValue(0);
    testProgressBar->setMaximum(dnsCount * pingCount);
    refreshList();
    testing = false;
}

void MainWindow::loadInterfaces()
{
    const QStringList interfaces = networkUtils->getInterfaces();
    for (const QString &entry : interfaces)
        ui->comboBox_hw->insertItem(ui->comboBox_hw->count(), entry);
}
