// SPDX-License-Identifier: GPL-3.0-or-later
// Not a test: the yardstick of scripts/benchmark.sh. The smallest DTK program with the widget kinds
// of Veltrand's window: a DMainWindow holding a stack of two pages with labels, push buttons, a
// progress bar, a combo box and a DTK list view, and short Chinese texts so that the same fonts
// load. Nothing else: no pictures, no about dialog, no single-instance lock, no interface listing.
//   veltrand_minimalwindow [WIDTHxHEIGHT]   shows the window at that size (the one Veltrand's
//   takes)
#include <DApplication>
#include <DMainWindow>
#include <DSimpleListView>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

DWIDGET_USE_NAMESPACE

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    DApplication app(argc, argv);

    DMainWindow window;
    auto *pages = new QStackedWidget(&window);

    auto *intro = new QWidget(pages);
    auto *introLayout = new QVBoxLayout(intro);
    introLayout->addWidget(new QLabel(QStringLiteral("<p>优选适合的DNS服务器</p>"), intro));
    introLayout->addWidget(new QLabel(QStringLiteral("DNS"), intro));
    introLayout->addWidget(new QPushButton(QStringLiteral("下一步"), intro), 0, Qt::AlignRight);
    pages->addWidget(intro);

    auto *test = new QWidget(pages);
    auto *testLayout = new QVBoxLayout(test);
    auto *top = new QHBoxLayout;
    top->addWidget(new QProgressBar(test));
    top->addWidget(new QPushButton(QStringLiteral("开始测试"), test));
    testLayout->addLayout(top);
    testLayout->addWidget(new DSimpleListView(test));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("网卡"), test));
    bottom->addWidget(new QComboBox(test));
    bottom->addWidget(new QPushButton(QStringLiteral("进行设置"), test));
    testLayout->addLayout(bottom);
    pages->addWidget(test);

    window.setCentralWidget(pages);
    const QStringList size = app.arguments().value(1).split(QLatin1Char('x'));
    if (size.size() == 2)
        window.resize(size.at(0).toInt(), size.at(1).toInt());
    window.show();
    return app.exec();
}
