// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls.h"

#include "list/multilistview.h"

#include <DTitlebar>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace {
// Looks a window's controls up once, at construction, and keeps plain pointers to them for the
// helpers and the tests to use. A name that matches nothing leaves a null pointer and a warning
// instead of a failure; the list alone is found by its type, without a warning.
template<typename T> T *named(const QObject &window, const char *name)
{
    T *found = window.findChild<T *>(QLatin1String(name));
    if (!found)
        qWarning("the window has no %s named %s", T::staticMetaObject.className(), name);
    return found;
}
} // namespace

// The action is searched for under the title bar's menu, not the window, so that menu has to exist
// by now. The pointers own nothing and dangle once the window is gone.
Controls::Controls(const Dtk::Widget::DMainWindow &window)
    : pages(named<QStackedWidget>(window, "stackedWidget"))
    , introPage(named<QWidget>(window, "page_Intro"))
    , intro(named<QLabel>(window, "label_intro"))
    , diagram(named<QLabel>(window, "label_DNS_exp"))
    , next(named<QPushButton>(window, "next_Intro_Btn"))
    , testPage(named<QWidget>(window, "page_Test"))
    , progress(named<QProgressBar>(window, "progressBar"))
    , start(named<QPushButton>(window, "start_Test_Btn"))
    , update(named<QPushButton>(window, "update_DNS_List"))
    , list(window.findChild<MultiListView *>())
    , interfaceLabel(named<QLabel>(window, "label_ip"))
    , interfaces(named<QComboBox>(window, "comboBox_hw"))
    , previous(named<QPushButton>(window, "pre_Test_Btn"))
    , apply(named<QPushButton>(window, "set_Result_Btn"))
    , undo(named<QAction>(*window.titlebar()->menu(), "actionUndoDns"))
{
}

void Controls::showTestPage(Dtk::Widget::DMainWindow &window) const
{
    window.show();
    pages->setCurrentWidget(testPage);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

void Controls::setInterfaces(const QStringList &entries) const
{
    // Adding to an emptied box is what makes the first entry current.
    interfaces->clear();
    interfaces->addItems(entries);
}
