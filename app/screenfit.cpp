// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/screenfit.h"

#include "common/nativewayland.h"

#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {
// Fits the window once right away and once more at its first exposure: only then does the window
// manager's frame, title bar included, have its size.
class Fitter : public QObject
{
public:
    Fitter(QWidget &window, QLabel *diagram)
        : QObject(&window)
        , window(window)
        , diagram(diagram)
    {
        if (diagram)
            picture = diagram->pixmap(Qt::ReturnByValue);
        if (window.windowHandle())
            window.windowHandle()->installEventFilter(this);
    }

    void fit()
    {
        const QRect available = NativeWayland::availableGeometry(window.screen());
        const QMargins margins
            = window.windowHandle() ? window.windowHandle()->frameMargins() : QMargins();
        const QSize frameExtra(margins.left() + margins.right(), margins.top() + margins.bottom());
        // At a fractional scale the window and its frame each round to whole device pixels.
        const qreal ratio = window.devicePixelRatioF();
        const QSize room = available.size() - (ratio == qRound(ratio) ? QSize(0, 0) : QSize(1, 1));

        bool shrunk = false;
        // The intro text rewraps as the diagram narrows, so one step may not be enough.
        for (int step = 0; diagram && !picture.isNull() && step < 8; ++step) {
            const QSize shown = diagram->sizeHint();
            const QSize before = window.sizeHint();
            const QSize wanted = ScreenFit::shrunkDiagram(shown, before + frameExtra, room);
            if (wanted == shown)
                break;
            showDiagramAt(wanted);
            shrunk = true;
            if (window.sizeHint() == before)
                break; // something else holds the window at its size
        }
        if (shrunk) {
            window.setMinimumSize(window.sizeHint());
            window.setMaximumSize(window.sizeHint());
        }
        // The geometry the native window has is what the window manager set last; at the first
        // exposure the widget's own can still be an older one, from before it took its size. A
        // window just shrunk here has its new size only in the widget so far.
        const QWindow *native = window.windowHandle();
        const QSize frameSize = (native && !shrunk ? native->size() : window.size()) + frameExtra;
        const QPoint framePosition = native ? native->framePosition() : window.pos();
        if (shrunk || !available.contains(QRect(framePosition, frameSize)))
            window.move(ScreenFit::framePosition(frameSize, available));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && window.windowHandle()
            && window.windowHandle()->isExposed()) {
            watched->removeEventFilter(this);
            fit();
            deleteLater();
        }
        return false;
    }

private:
    // Scaled once to the size it is shown at, in device pixels, instead of being stretched by the
    // label; centred, so the label's spare room never distorts it.
    void showDiagramAt(const QSize &size)
    {
        const qreal ratio = window.devicePixelRatioF();
        QPixmap scaled
            = picture.scaled(size * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        scaled.setDevicePixelRatio(ratio);
        diagram->setScaledContents(false);
        diagram->setAlignment(Qt::AlignCenter);
        diagram->setPixmap(scaled);
        // The window's size hint follows only once each layout between them has taken the change.
        for (QWidget *widget = diagram->parentWidget(); widget; widget = widget->parentWidget()) {
            if (widget->layout())
                widget->layout()->activate();
        }
    }

    QWidget &window;
    QPointer<QLabel> diagram;
    QPixmap picture;
};
} // namespace

namespace ScreenFit {
QSize shrunkDiagram(const QSize &diagram, const QSize &frameSize, const QSize &available)
{
    const int excessWidth = frameSize.width() - available.width();
    const int excessHeight = frameSize.height() - available.height();
    if (diagram.isEmpty() || (excessWidth <= 0 && excessHeight <= 0))
        return diagram;
    const QSize room(qMax(1, diagram.width() - qMax(0, excessWidth)),
                     qMax(1, diagram.height() - qMax(0, excessHeight)));
    return diagram.scaled(room, Qt::KeepAspectRatio);
}

QPoint framePosition(const QSize &frameSize, const QRect &available)
{
    return QPoint(available.left() + qMax(0, (available.width() - frameSize.width()) / 2),
                  available.top() + qMax(0, (available.height() - frameSize.height()) / 2));
}

void fitToScreen(QWidget &window)
{
    auto *fitter = new Fitter(window, window.findChild<QLabel *>(QStringLiteral("label_DNS_exp")));
    fitter->fit();
}
} // namespace ScreenFit
