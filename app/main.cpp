// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/messageboxspeech.h"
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

    DApplication app(argc, argv);
    if (!app.setSingleInstance(QStringLiteral("Veltrand_korrimel"))) {
        qDebug() << "another instance is running";
        return 0;
    }
    Startup::describeApplication(app);
    MessageBoxSpeech::install(app);

    MainWindow window;
    Startup::presentWindow(window);
    return app.exec();
}
