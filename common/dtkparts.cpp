// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/dtkparts.h"

#include "common/focusmark.h"
#include "core/texts.h"

#include <QWidget>

#include <algorithm>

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

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// "D", a capital, a small letter, then letters only: "DTitlebar", "DWindowCloseButton". Checked
// by hand: Qt compiles a regular expression to machine code when it is first used, which maps a
// third of a megabyte of the expression library while the window starts.
bool isDtkName(const QString &name)
{
    if (name.size() < 3 || name.at(0) != QLatin1Char('D') || !name.at(1).isUpper()
        || !name.at(2).isLower())
        return false;
    return std::all_of(name.cbegin(), name.cend(), isAsciiLetter);
}

void makeReadable(QWidget *part)
{
    const QString name = part->accessibleName();
    if (!isDtkName(name))
        return;
    part->setAccessibleName(QString());
    for (const auto &button : titlebarButtons) {
        if (name == QLatin1String(button.dtkName)) {
            part->setAccessibleName(Texts::tr(button.spoken));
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
