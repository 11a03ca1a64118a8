// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startup.h"

#include "app/dtkparts.h"
#include "app/readablelinks.h"
#include "app/screenfit.h"
#include "app/settings.h"

#include <DAboutDialog>
#include <DApplication>
#include <DWidgetUtil>

#include <QCoreApplication>
#include <QIcon>
#include <QPixmap>

DWIDGET_USE_NAMESPACE

namespace Startup {
void describeApplication(DApplication &app)
{
    app.setApplicationName(QStringLiteral("Veltrand"));
    app.setApplicationVersion(QStringLiteral("1.2"));
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    app.setTheme(QStringLiteral("light"));
    QT_WARNING_POP
    const QString description
        = QCoreApplication::translate("MainWindow", "Veltrand is...") + QLatin1Char('\n');
    app.setApplicationDescription(description);

    // The application copies nothing into the dialog, so it is told everything it shows.
    const QPixmap logo(QStringLiteral(":/icon/resource/icon/veltrand.png"));
    const QString website = Settings::websiteAddress();
    auto *about = new DAboutDialog();
    about->setWebsiteLink(website);
    about->setWebsiteName(website);
    about->setCompanyLogo(logo);
    about->setProductIcon(QIcon(logo));
    about->setProductName(app.applicationName());
    about->setVersion(app.applicationVersion());
    about->setDescription(description);
    // DTK draws the website in a fixed dark blue, and names the dialog's parts after their classes.
    ReadableLinks::keepAll(about);
    DtkParts::makeReadable(about);
    app.setAboutDialog(about);
}

void presentWindow(QWidget &window)
{
    window.show();
    window.setMinimumSize(window.sizeHint());
    window.setMaximumSize(window.sizeHint());
    moveToCenter(&window);
    ScreenFit::fitToScreen(window);
}
} // namespace Startup
