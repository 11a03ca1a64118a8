// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startup.h"

#include "app/screenfit.h"
#include "common/dtkparts.h"
#include "common/nativewayland.h"
#include "common/pictures.h"
#include "common/readablelinks.h"
#include "common/settings.h"
#include "core/texts.h"

#include <DAboutDialog>
#include <DApplication>
#include <DWidgetUtil>

#include <QGuiApplication>
#include <QIcon>
#include <QLayout>
#include <QPixmap>

DWIDGET_USE_NAMESPACE

namespace Startup {
void describeApplication(DApplication &app)
{
    app.setApplicationName(QStringLiteral("Veltrand"));
    app.setApplicationVersion(QStringLiteral(VELTRAND_VERSION));
    // The launcher entry's name: on Wayland the window's app id, by which docks and the compositor
    // find the entry's icon and name.
    QGuiApplication::setDesktopFileName(QStringLiteral("net.veltrand.Veltrand"));
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    app.setTheme(QStringLiteral("light"));
    QT_WARNING_POP
    // Deliberate: the description is "Veltrand is..." as it stands, dots included.
    const QString description = Texts::tr("Veltrand is...") + QLatin1Char('\n');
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
    about->setCompanyLogo(logo);
    about->setProductIcon(QIcon(logo));
    about->setProductName(app.applicationName());
    about->setVersion(app.applicationVersion());
    about->setDescription(description);
    // DTK draws the website in a fixed dark blue, and names the dialog's parts after their classes.
    ReadableLinks::keepAll(about);
    DtkParts::makeReadable(about);
    return about;
}

void presentWindow(QWidget &window)
{
    NativeWayland::prepare(window);
    // A tiling window manager floats a window whose size is fixed when it maps, and tiles the rest.
    // Before the window is shown its layouts still hold the sizes they had before their contents
    // were set.
    window.ensurePolished();
    const QList<QLayout *> layouts = window.findChildren<QLayout *>();
    for (QLayout *layout : layouts)
        layout->invalidate();
    const QSize size = window.sizeHint();
    window.setMinimumSize(size);
    window.setMaximumSize(size);
    window.show();
    moveToCenter(&window);
    ScreenFit::fitToScreen(window);
}
} // namespace Startup
