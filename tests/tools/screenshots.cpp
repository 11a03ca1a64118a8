// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the README's pictures of both pages: the intro page, and the test page after a run.
// scripts/screenshots.sh runs it with a fake ping first on PATH.
#include "app/startup.h"
#include "mainwindowprobe.h"
#include "testmain.h"

#include <QDir>
#include <QPushButton>

int main(int argc, char *argv[])
{
    Dtk::Widget::DApplication app(argc, argv);
    const QDir out(app.arguments().value(1, QStringLiteral(".")));

    MainWindow window;
    MainWindowProbe probe(window);
    Startup::presentWindow(window);
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    QTest::qWait(300);
    window.grab().save(out.filePath(QStringLiteral("page-intro.png")));

    QTest::mouseClick(probe.ui()->next_Intro_Btn, Qt::LeftButton);
    QTest::mouseClick(probe.ui()->start_Test_Btn, Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return !probe.testing(); }, 30000))
        return 1;
    QTest::qWait(300);
    window.grab().save(out.filePath(QStringLiteral("page-test.png")));
    return 0;
}
