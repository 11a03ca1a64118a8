// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the README's pictures of both pages: the intro page, and the test page after a run.
// scripts/screenshots.sh runs it with a fake ping first on PATH.
#include "app/startup.h"
#include "controls.h"
#include "testmain.h"
#include "testruns.h"
#include "window/mainwindow.h"

#include <QDir>
#include <QPushButton>

int main(int argc, char *argv[])
{
    Dtk::Widget::DApplication app(argc, argv);
    const QDir out(app.arguments().value(1, QStringLiteral(".")));

    MainWindow window;
    Startup::presentWindow(window);
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    QTest::qWait(300);
    window.grab().save(out.filePath(QStringLiteral("page-intro.png")));

    QTest::mouseClick(Controls(window).next, Qt::LeftButton);
    if (!runToEnd(window))
        return 1;
    QTest::qWait(300);
    window.grab().save(out.filePath(QStringLiteral("page-test.png")));
    return 0;
}
