// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef MAINWINDOWFORM_H
#define MAINWINDOWFORM_H

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QMainWindow;
class QProgressBar;
class QPushButton;
class QSpacerItem;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

// The window's form, built in code: plain pointers to the widgets and layouts of both pages.
// Every widget is a child of the window, so deleting the form deletes nothing else.
struct MainWindowForm
{
    QWidget *centralWidget = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QStackedWidget *stackedWidget = nullptr;
    QWidget *page_Intro = nullptr;
    QGridLayout *gridLayout_2 = nullptr;
    QVBoxLayout *verticalLayout_2 = nullptr;
    QLabel *label_intro = nullptr;
    QLabel *label_DNS_exp = nullptr;
    QHBoxLayout *horizontalLayout_4 = nullptr;
    QSpacerItem *horizontalSpacer = nullptr;
    QPushButton *next_Intro_Btn = nullptr;
    QWidget *page_Test = nullptr;
    QGridLayout *gridLayout = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QHBoxLayout *horizontalLayout_3 = nullptr;
    QProgressBar *progressBar = nullptr;
    QPushButton *start_Test_Btn = nullptr;
    QPushButton *update_DNS_List = nullptr;
    QHBoxLayout *horizontalLayout_dns_and_sec = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QLabel *label_ip = nullptr;
    QComboBox *comboBox_hw = nullptr;
    QPushButton *pre_Test_Btn = nullptr;
    QPushButton *set_Result_Btn = nullptr;

    void setupUi(QMainWindow *window);
    void retranslateUi(QMainWindow *window);
};

#endif // MAINWINDOWFORM_H
