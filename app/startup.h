// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef STARTUP_H
#define STARTUP_H

class QWidget;
namespace Dtk {
namespace Widget {
class DApplication;
}
} // namespace Dtk

// Start-up steps shared by main() and the tests.
namespace Startup {
// Name, version, theme, description and the about dialog.
void describeApplication(Dtk::Widget::DApplication &app);
// Shows the window at a size the user cannot change, centred on the screen, and all of it inside
// the screen's available area.
void presentWindow(QWidget &window);
} // namespace Startup

#endif // STARTUP_H
