// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/mainwindowform.h"

#include "core/texts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// A layout with an owner installs itself on that widget; one without stays unattached until
// addLayout gives it a parent, which then owns it. Only spacing is set here: the layouts installed
// on a widget get their margins from the caller, and nested ones have none.
template<typename Layout> Layout *makeLayout(const char *name, QWidget *owner = nullptr)
{
    auto *layout = new Layout(owner);
    layout->setSpacing(6);
    layout->setObjectName(QString::fromLatin1(name));
    return layout;
}
} // namespace

// Builds the tree from the outside in, then fills in the texts and connects slots by name. It has
// to run once, before anything reads the form's pointers, which are null until then; the
// MainWindow constructor calls it first.
void MainWindowForm::setupUi(QMainWindow *window)
{
    // A name the window already has is kept.
    if (window->objectName().isEmpty())
        window->setObjectName(QStringLiteral("MainWindow"));
    window->resize(436, 251);

    centralWidget = new QWidget(window);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    horizontalLayout = makeLayout<QHBoxLayout>("horizontalLayout", centralWidget);
    // Adds to the margin of each page's own grid, so a page's content sits 11 + 11 = 22 pixels in
    // from the central widget's edge.
    horizontalLayout->setContentsMargins(11, 11, 11, 11);
    stackedWidget = new QStackedWidget(centralWidget);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    stackedWidget->setEnabled(true);

    // Made without a parent: addWidget on the stack below takes the page over, and with it the
    // page's children.
    page_Intro = new QWidget();
    page_Intro->setObjectName(QStringLiteral("page_Intro"));
    gridLayout_2 = makeLayout<QGridLayout>("gridLayout_2", page_Intro);
    gridLayout_2->setContentsMargins(11, 11, 11, 11);
    verticalLayout_2 = makeLayout<QVBoxLayout>("verticalLayout_2");
    label_intro = new QLabel(page_Intro);
    label_intro->setObjectName(QStringLiteral("label_intro"));
    verticalLayout_2->addWidget(label_intro);
    label_DNS_exp = new QLabel(page_Intro);
    label_DNS_exp->setObjectName(QStringLiteral("label_DNS_exp"));
    QSizePolicy expanding(QSizePolicy::Expanding, QSizePolicy::Expanding);
    expanding.setHorizontalStretch(0);
    expanding.setVerticalStretch(0);
    // A newly built policy has this flag off, so the label's own setting is carried over before
    // the policy is replaced.
    expanding.setHeightForWidth(label_DNS_exp->sizePolicy().hasHeightForWidth());
    label_DNS_exp->setSizePolicy(expanding);
    verticalLayout_2->addWidget(label_DNS_exp);
    horizontalLayout_4 = makeLayout<QHBoxLayout>("horizontalLayout_4");
    // Takes the spare width of the row, which keeps the button at the right edge.
    horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout_4->addItem(horizontalSpacer);
    next_Intro_Btn = new QPushButton(page_Intro);
    next_Intro_Btn->setObjectName(QStringLiteral("next_Intro_Btn"));
    horizontalLayout_4->addWidget(next_Intro_Btn);
    verticalLayout_2->addLayout(horizontalLayout_4);
    gridLayout_2->addLayout(verticalLayout_2, 0, 0, 1, 1);
    // The order of the addWidget calls fixes the indexes: this page is 0 and page_Test is 1, and
    // both setCurrentIndex(1) below and initView's setCurrentIndex(0) rely on it.
    stackedWidget->addWidget(page_Intro);

    page_Test = new QWidget();
    page_Test->setObjectName(QStringLiteral("page_Test"));
    gridLayout = makeLayout<QGridLayout>("gridLayout", page_Test);
    gridLayout->setContentsMargins(11, 11, 11, 11);
    verticalLayout = makeLayout<QVBoxLayout>("verticalLayout");
    horizontalLayout_3 = makeLayout<QHBoxLayout>("horizontalLayout_3");
    progressBar = new QProgressBar(page_Test);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    // Deliberate: the form's placeholder value, as its texts; initView sets the real one.
    progressBar->setValue(24);
    horizontalLayout_3->addWidget(progressBar);
    start_Test_Btn = new QPushButton(page_Test);
    start_Test_Btn->setObjectName(QStringLiteral("start_Test_Btn"));
    horizontalLayout_3->addWidget(start_Test_Btn);
    update_DNS_List = new QPushButton(page_Test);
    // The slot on_update_DNS_List_clicked is found through this name; with another name the button
    // would do nothing, without a compile error.
    update_DNS_List->setObjectName(QStringLiteral("update_DNS_List"));
    horizontalLayout_3->addWidget(update_DNS_List);
    verticalLayout->addLayout(horizontalLayout_3);
    // Left empty here, to hold the place between the progress row and the interface row where
    // initView adds the result list.
    horizontalLayout_dns_and_sec = makeLayout<QHBoxLayout>("horizontalLayout_dns_and_sec");
    verticalLayout->addLayout(horizontalLayout_dns_and_sec);
    horizontalLayout_2 = makeLayout<QHBoxLayout>("horizontalLayout_2");
    label_ip = new QLabel(page_Test);
    label_ip->setObjectName(QStringLiteral("label_ip"));
    horizontalLayout_2->addWidget(label_ip);
    // Starts without entries; loadInterfaces fills it, and chosenDevice takes the text before the
    // first colon as the interface.
    comboBox_hw = new QComboBox(page_Test);
    comboBox_hw->setObjectName(QStringLiteral("comboBox_hw"));
    horizontalLayout_2->addWidget(comboBox_hw);
    pre_Test_Btn = new QPushButton(page_Test);
    pre_Test_Btn->setObjectName(QStringLiteral("pre_Test_Btn"));
    horizontalLayout_2->addWidget(pre_Test_Btn);
    set_Result_Btn = new QPushButton(page_Test);
    set_Result_Btn->setObjectName(QStringLiteral("set_Result_Btn"));
    horizontalLayout_2->addWidget(set_Result_Btn);
    verticalLayout->addLayout(horizontalLayout_2);
    gridLayout->addLayout(verticalLayout, 0, 0, 1, 1);
    stackedWidget->addWidget(page_Test);

    horizontalLayout->addWidget(stackedWidget);
    window->setCentralWidget(centralWidget);

    // Needs every widget it sets a text on to exist already.
    retranslateUi(window);
    // Deliberate: the form opens on the test page; initView shows the intro page.
    stackedWidget->setCurrentIndex(1);
    // Comes last because it searches the window's children by object name, so the pages must
    // already be in the window. The other buttons are connected in initView; connecting
    // update_DNS_List there too would run its slot twice for each click.
    QMetaObject::connectSlotsByName(window);
}

// Deliberate: placeholder texts, which initView and the constructor replace before the window is
// shown.
void MainWindowForm::retranslateUi(QMainWindow *window)
{
    window->setWindowTitle(Texts::tr("MainWindow"));
    label_intro->setText(Texts::tr("TextLabel"));
    // A label holds either text or a pixmap, so running this again after initView would remove the
    // diagram.
    label_DNS_exp->setText(Texts::tr("TextLabel"));
    next_Intro_Btn->setText(Texts::tr("PushButton"));
    start_Test_Btn->setText(Texts::tr("StartTest"));
    update_DNS_List->setText(Texts::tr("PushButton"));
    label_ip->setText(Texts::tr("TextLabel"));
    pre_Test_Btn->setText(Texts::tr("Pre"));
    set_Result_Btn->setText(Texts::tr("Next"));
}
