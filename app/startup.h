// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef STARTUP_H
#define STARTUP_H

class QWidget;
namespace Dtk {
namespace Widget {
class DAboutDialog;
class DApplication;
} // namespace Widget
} // namespace Dtk

// Start-up steps shared by main() and the tests.
namespace Startup {
// Name, version, theme and description.
void describeApplication(Dtk::Widget::DApplication &app);
// The about dialog, without a parent, telling everything it shows (the application copies nothing
// into it): web page, logo, name, version and the description of an application described above.
// Application makes it when the user first asks for it.
Dtk::Widget::DAboutDialog *createAboutDialog(const Dtk::Widget::DApplication &app);
// Shows the window at a size the user cannot change, centred on the screen, and all of it inside
// the screen's available area.
void presentWindow(QWidget &window);
} // namespace Startup

#endif // STARTUP_H
