// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/dtkparts.h"

#include "common/focusmark.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QWidget>

namespace {
const struct
{
    const char *dtkName;
    const char *spoken;
} titlebarButtons[] = {
    { "DTitlebarDWindowOptionButton", QT_TRANSLATE_NOOP("MainWindow", "主菜单") },
    { "DTitlebarDWindowMinButton", QT_TRANSLATE_NOOP("MainWindow", "最小化") },
    { "DTitlebarDWindowMaxButton", QT_TRANSLATE_NOOP("MainWindow", "最大化") },
    { "DTitlebarDWindowQuitFullscreenButton", QT_TRANSLATE_NOOP("MainWindow", "退出全屏") },
    { "DTitlebarDWindowCloseButton", QT_TRANSLATE_NOOP("MainWindow", "关闭") },
};

bool isDtkName(const QString &name)
{
    static const QRegularExpression className(QStringLiteral("^D[A-Z][a-z]+[A-Za-z]*$"));
    return className.match(name).hasMatch();
}

void makeReadable(QWidget *part)
{
    const QString name = part->accessibleName();
    if (!isDtkName(name))
        return;
    part->setAccessibleName(QString());
    for (const auto &button : titlebarButtons) {
        if (name == QLatin1String(button.dtkName)) {
            part->setAccessibleName(QCoreApplication::translate("MainWindow", button.spoken));
            FocusMark::attach(part);
        }
    }
}
} // namespace

namespace DtkParts {
void makeReadable(QWidget *window)
{
    ::makeReadable(window);
    const QList<QWidget *> parts = window->findChildren<QWidget *>();
    for (QWidget *part : parts)
        ::makeReadable(part);
}
} // namespace DtkParts
