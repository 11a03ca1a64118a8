// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/spokennotice.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {
QAccessibleInterface *noticeInterface(const QString & /*key*/, QObject *object)
{
    if (auto *notice = qobject_cast<SpokenNotice *>(object))
        return new QAccessibleWidget(notice, QAccessible::Notification);
    return nullptr;
}
} // namespace

SpokenNotice::SpokenNotice(QWidget *window)
    : QWidget(window)
{
    static const bool accessibleInstalled = (QAccessible::installFactory(noticeInterface), true);
    Q_UNUSED(accessibleInstalled)
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 0, 0);
    hide();
}

void SpokenNotice::say(QWidget *window, const QString &text)
{
    auto *notice = window->findChild<SpokenNotice *>(QString(), Qt::FindDirectChildrenOnly);
    if (!notice)
        notice = new SpokenNotice(window);
    // Readers announce a notification as it becomes visible: hide it first, so that the same text
    // twice is spoken twice.
    notice->hide();
    notice->setAccessibleName(text);
    notice->show();
}
