// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startup.h"
#include "network/networkutils.h"
#include "window/mainwindow.h"

#include <DApplication>

#include <QCoreApplication>
#include <QDebug>

DWIDGET_USE_NAMESPACE

int main(int argc, char *argv[])
{
    // The DTK platform plugin would override a platform chosen on purpose (offscreen, a test's
    // xcb).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        DApplication::loadDXcbPlugin();
        QT_WARNING_POP
    }
    // Only honoured before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);

    DApplication app(argc, argv);
    if (!app.setSingleInstance(QStringLiteral("Veltrand_korrimel"))) {
        qDebug() << "another instance is running";
        return 0;
    }
    Startup::describeApplication(app);

    int status = 0;
    {
        MainWindow window;
        Startup::presentWindow(window);
        status = app.exec();
    }
    // Closing the window does not cut a change of a profile short: the program ends after it.
    NetworkUtils::finishReleased();
    return status;
}
