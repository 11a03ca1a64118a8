// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startup.h"

#include "app/pictures.h"
#include "app/screenfit.h"
#include "app/settings.h"
#include "app/theme.h"

#include <DAboutDialog>
#include <DApplication>
#include <DGuiApplicationHelper>
#include <DWidgetUtil>

#include <QCoreApplication>
#include <QIcon>
#include <QPixmap>

DWIDGET_USE_NAMESPACE
DGUI_USE_NAMESPACE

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
}

DAboutDialog *createAboutDialog(const DApplication &app)
{
    const QString description = app.applicationDescription();
    // The application copies nothing into the dialog, so it is told everything it shows.
    const QPixmap logo = Pictures::icon();
    const QString website = Settings::websiteAddress();
    auto *about = new DAboutDialog();
    about->setWebsiteLink(website);
    about->setWebsiteName(website);
    const auto showLogo = [about, logo] {
        about->setCompanyLogo(Theme::iconFor(logo));
        about->setProductIcon(QIcon(Theme::iconFor(logo)));
    };
    showLogo();
    QObject::connect(DGuiApplicationHelper::instance(), &DGuiApplicationHelper::themeTypeChanged,
                     about, showLogo);
    about->setProductName(app.applicationName());
    about->setVersion(app.applicationVersion());
    about->setDescription(description);
    return about;
}

void presentWindow(QWidget &window)
{
    window.show();
    // One reading for both bounds: the hint of the window as it is shown.
    const QSize size = window.sizeHint();
    window.setMinimumSize(size);
    window.setMaximumSize(size);
    moveToCenter(&window);
    ScreenFit::fitToScreen(window);
}
} // namespace Startup
