// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application.h"

#include "app/startup.h"

// Fills in the about dialog when none is set, then hands over to DTK.
void Application::handleAboutAction()
{
    if (!aboutDialog())
        setAboutDialog(Startup::createAboutDialog(*this));
    DApplication::handleAboutAction();
}
