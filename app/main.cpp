// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application.h"
#include "app/startup.h"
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
    // Nothing here draws with OpenGL; without this, the first window loads the GL driver (on most
    // machines Mesa's software one, with LLVM) only to find that out: 40 ms and 50 MB.
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);

    Application app(argc, argv);
    if (!app.setSingleInstance(QStringLiteral("Veltrand_korrimel"))) {
        qDebug() << "another instance is running";
        return 0;
    }
    Startup::describeApplication(app);

    MainWindow window;
    Startup::presentWindow(window);
    return app.exec();
}
