// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/mainwindow.h"

#include "common/dtkparts.h"
#include "common/focusmark.h"
#include "common/readablelinks.h"
#include "list/multilistview.h"
#include "window/mainwindowform.h"

#include <DTitlebar>

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {
// A menu opened by a click shows no entry as current, and a screen reader says nothing of it;
// opened from the keyboard, it starts on its first entry, which is spoken.
void startMenuOnFirstEntry(QMenu *menu, const QPointer<QWidget> &button)
{
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, button] {
        if (!button || !FocusMark::shownOn(button))
            return;
        // Once it is open: opening resets the current entry.
        QTimer::singleShot(0, menu, [menu] {
            for (QAction *action : menu->actions()) {
                if (!menu->activeAction() && action->isVisible() && action->isEnabled()
                    && !action->isSeparator())
                    menu->setActiveAction(action);
            }
        });
    });
}

// Qt 5 gives a combo box no value that a screen reader finds, and a change by the arrow keys is
// dropped as a repeated name: the description holds the current entry, and a change is told as the
// focus reaching that entry.
void speakCurrentEntry(QComboBox *box)
{
    QObject::connect(box, &QComboBox::currentTextChanged, box, [box](const QString &text) {
        box->setAccessibleDescription(text);
        if (!box->hasFocus() || box->currentIndex() < 0 || !QAccessible::isActive())
            return;
        QAccessibleEvent event(box->view(), QAccessible::Focus);
        event.setChild(box->currentIndex());
        QAccessible::updateAccessibility(&event);
    });
}
} // namespace

// What a screen reader says for the controls that show no text of their own, the keyboard's way
// into the result list and the marks of its focus, and links that stay readable in the dark theme.
void MainWindow::initAccessibility()
{
    DtkParts::makeReadable(this);
    // The title bar passes the focus on to its first button at once, and a screen reader would
    // speak the title bar that had it for a moment instead of the button.
    titlebar()->setFocusPolicy(Qt::NoFocus);
    startMenuOnFirstEntry(
        titlebar()->menu(),
        titlebar()->findChild<QWidget *>(QStringLiteral("DTitlebarDWindowOptionButton")));

    ui->label_DNS_exp->setAccessibleName(tr("域名解析过程"));
    ui->label_DNS_exp->setAccessibleDescription(tr(
        "客户端电脑向DNS服务器发送域名，DNS服务器返回IP地址，电脑再按IP地址向网站服务器请求网页，"
        "网站服务器返回网页内容"));
    ui->progressBar->setAccessibleName(tr("测试进度"));
    ReadableLinks::keep(ui->label_intro);
    ui->label_ip->setBuddy(ui->comboBox_hw);
    speakCurrentEntry(ui->comboBox_hw);

    // The list joins the focus chain last; Tab reaches it right after the buttons above it.
    setTabOrder(ui->update_DNS_List, listView);
}
