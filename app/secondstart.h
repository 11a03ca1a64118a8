// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SECONDSTART_H
#define SECONDSTART_H

#include <QObject>
#include <QString>

#include <memory>

class QMessageBox;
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

// Once the window has gone while the profile of `device` is still being changed, the program
// stays until the change has ended and still holds the key. While a notice lives, each start
// that the key refuses shows a box that says why no window opens and that the program can be
// started again once the change has ended; the box goes with the notice.
class FinishingNotice : public QObject
{
public:
    FinishingNotice(Dtk::Widget::DApplication &app, const QString &device);
    ~FinishingNotice() override;

private:
    void show();

    QString device;
    std::unique_ptr<QMessageBox> box;
};
} // namespace SecondStart

#endif // SECONDSTART_H
