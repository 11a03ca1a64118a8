// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SECONDSTART_H
#define SECONDSTART_H

class QWidget;
namespace Dtk {
namespace Widget {
class DApplication;
}
} // namespace Dtk

// Only one copy runs: a user who starts the program again is looking for its window.
namespace SecondStart {
// From now on, each start that the single-instance key refuses shows `window` again: not
// minimised, above the other windows, and active.
void showWindowOnEachStart(Dtk::Widget::DApplication &app, QWidget &window);
} // namespace SecondStart

#endif // SECONDSTART_H
