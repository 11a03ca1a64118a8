// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application.h"
#include "app/changekeeper.h"
#include "app/messageboxspeech.h"
#include "app/platformchoice.h"
#include "app/secondstart.h"
#include "app/sessionend.h"
#include "app/startup.h"
#include "window/mainwindow.h"

#include <DApplication>

#include <QCoreApplication>
#include <QDebug>

DWIDGET_USE_NAMESPACE

int main(int argc, char *argv[])
{
    // First, while the process is one thread: a change of a profile outlives the display.
    ChangeKeeper::start(argc, argv);
    if (!PlatformChoice::prepare())
        return 1;
    // Only honoured before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    // Nothing here draws with OpenGL; without this, the first window loads the GL driver (on most
    // machines Mesa's software one, with LLVM) only to find that out: 40 ms and 50 MB.
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);

    Application app(argc, argv);
    if (!app.setSingleInstance(QStringLiteral("Veltrand_korrimel"))) {
        qDebug() << "another instance is running";
        return 0;
    }
    Startup::describeApplication(app);
    MessageBoxSpeech::install(app);
    const SessionEnd sessionEnd;

    int status = 0;
    {
        MainWindow window;
        SecondStart::showWindowOnEachStart(app, window);
        Startup::presentWindow(window);
        status = app.exec();
    }
    // Closing the window does not cut a change of a profile short: the program ends after it,
    // and a start meanwhile is told why no window opens.
    const QString device = MainWindow::changeBeingFinished();
    if (!device.isEmpty()) {
        const SecondStart::FinishingNotice notice(app, device);
        MainWindow::finishChanges();
    }
    sessionEnd.passOn();
    return status;
}
