// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/focusmark.h"

#include "common/theme.h"

#include <QEvent>
#include <QPainter>

namespace {
const int ringWidth = 2;
} // namespace

void FocusMark::attach(QWidget *control)
{
    if (control && !control->findChild<FocusMark *>(QString(), Qt::FindDirectChildrenOnly))
        new FocusMark(control);
}

bool FocusMark::shownOn(const QWidget *control)
{
    // Qt sets this on the window when focus moves by Tab, Backtab or a shortcut; the styles draw
    // their own focus marks only then.
    return control->hasFocus() && control->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

FocusMark::FocusMark(QWidget *control)
    : QFocusFrame(control)
    , control(control)
{
    // Not QFocusFrame::setWidget: that frame sits outside the control, where the title bar's
    // buttons have no room.
    hide();
    control->installEventFilter(this);
}

bool FocusMark::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == control) {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::Resize:
        case QEvent::Show:
            follow();
            break;
        default:
            break;
        }
    }
    return QFocusFrame::eventFilter(watched, event);
}

void FocusMark::follow()
{
    setGeometry(control->rect());
    raise();
    setVisible(shownOn(control));
}

void FocusMark::paintEvent(QPaintEvent * /*event*/)
{
    QPainter painter(this);
    const QPalette colours = control->palette();
    // At least 4.5:1 on the control's ground, so that it also stands out from the list's stripes.
    const QColor ring
        = Theme::readableOn(colours.color(QPalette::Highlight), colours.color(QPalette::Window));
    const QRect inside = rect();
    painter.fillRect(inside.left(), inside.top(), inside.width(), ringWidth, ring);
    painter.fillRect(inside.left(), inside.bottom() - ringWidth + 1, inside.width(), ringWidth,
                     ring);
    painter.fillRect(inside.left(), inside.top(), ringWidth, inside.height(), ring);
    painter.fillRect(inside.right() - ringWidth + 1, inside.top(), ringWidth, inside.height(),
                     ring);
}
