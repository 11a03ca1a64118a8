// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/nativewayland.h"

#include "common/focusmark.h"
#include "core/texts.h"

#include <DMainWindow>
#include <DTitlebar>
#include <DWindowCloseButton>
#include <DWindowMinButton>

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QExposeEvent>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

DWIDGET_USE_NAMESPACE

namespace {
// Room for a panel and for a title bar that the compositor may draw, where it does not say how
// much its panels take. Sway centres the window without its title bar, which then needs this
// room above the window's middle as well.
constexpr int guessedPanelsHeight = 80;
// Qt's Wayland decoration centres the title over the whole width and shows only what lies between
// the icon and the three buttons; 80 pixels on either side is what they take.
constexpr int decorationRoom = 2 * 80;
// A compositor answers at once; one that does not within this time is not waited for.
constexpr int probeTimeoutMs = 500;
// The compositor alone places the window, by rules of its own, and may put it a little off the
// corner of the area it told: a window that filled the area to its last row would lose that row.
constexpr int placementSlack = 8;

// A window that asks to be maximized and learns the size the compositor gives it. It never draws,
// so it is never mapped: nothing shows on the screen.
class AreaProbe : public QWindow
{
public:
    explicit AreaProbe(QScreen *screen)
        : QWindow(screen)
    {
        setFlag(Qt::FramelessWindowHint);
        resize(1, 1);
    }

    QSize measure()
    {
        QTimer::singleShot(probeTimeoutMs, &loop, &QEventLoop::quit);
        showMaximized();
        if (!isExposed())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        const QSize given = size();
        destroy();
        return given == QSize(1, 1) ? QSize() : given;
    }

protected:
    void exposeEvent(QExposeEvent *) override
    {
        // Qt exposes the window once it has taken the compositor's first configuration.
        if (isExposed())
            loop.quit();
    }

private:
    QEventLoop loop;
};

// DTK's strip moves the window when it is dragged; a double click does not maximize a window of
// fixed size.
class StripMover : public QObject
{
public:
    explicit StripMover(QObject *parent)
        : QObject(parent)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *strip = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::MouseButtonDblClick)
            return true;
        if (event->type() == QEvent::MouseButtonPress
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            QWindow *window = strip->window()->windowHandle();
            return window && window->startSystemMove();
        }
        return false;
    }
};

// Only DTK's strip is left as the title bar: it gets the title, a minimize and a close button.
void frameByStrip(DMainWindow &window)
{
    window.setWindowFlag(Qt::FramelessWindowHint);
    DTitlebar *strip = window.titlebar();

    auto *title = new QLabel(window.windowTitle(), strip);
    title->setAlignment(Qt::AlignCenter);
    QObject::connect(&window, &QWidget::windowTitleChanged, title, &QLabel::setText);
    strip->setCustomWidget(title, true);

    auto *minimize = new DWindowMinButton(strip);
    minimize->setObjectName(QStringLiteral("waylandMinimize"));
    minimize->setAccessibleName(Texts::tr("最小化"));
    FocusMark::attach(minimize);
    QObject::connect(minimize, &DWindowMinButton::clicked, &window, &QWidget::showMinimized);
    auto *close = new DWindowCloseButton(strip);
    close->setObjectName(QStringLiteral("waylandClose"));
    close->setAccessibleName(Texts::tr("关闭"));
    FocusMark::attach(close);
    QObject::connect(close, &DWindowCloseButton::clicked, &window, &QWidget::close);
    strip->addWidget(minimize, Qt::AlignRight);
    strip->addWidget(close, Qt::AlignRight);

    strip->installEventFilter(new StripMover(strip));
}

// Qt's decoration offers every other window a maximize button. For a window of fixed size the
// compositor may answer with a size the window cannot take, and Weston then ends the program
// (a protocol error), so such a window is let grow. A message box is as wide as its text, which
// the decoration's buttons leave too little room for its title.
class DecoratedWindows : public QObject
{
public:
    DecoratedWindows(QObject *parent, QWidget *main)
        : QObject(parent)
        , main(main)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if ((event->type() != QEvent::Show && event->type() != QEvent::Resize)
            || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (!widget->isWindow() || widget == main
            || widget->windowFlags().testFlag(Qt::FramelessWindowHint)
            || widget->windowType() == Qt::Popup || widget->windowType() == Qt::ToolTip)
            return false;
        // A window without a parent (the about dialog) would be a window of its own to the
        // compositor, which a tiling one tiles; the transient parent is told as it maps.
        if (main && widget->windowHandle() && !widget->windowHandle()->transientParent())
            widget->windowHandle()->setTransientParent(main->windowHandle());
        // A message box fixes its size again whenever it lays itself out, after this filter.
        QTimer::singleShot(0, widget, [widget] { adapt(*widget); });
        return false;
    }

private:
    static void adapt(QWidget &widget)
    {
        // Where the compositor draws the title bars, Qt draws none, and a compositor that tiles
        // floats a window of fixed size.
        if (!widget.windowHandle() || widget.windowHandle()->frameMargins().isNull())
            return;
        const int wanted
            = widget.fontMetrics().horizontalAdvance(widget.windowTitle()) + decorationRoom;
        if (widget.minimumSize() != widget.maximumSize() && widget.minimumWidth() >= wanted)
            return; // adapted already, maximized perhaps
        const QSize size(qMax(widget.width(), wanted), widget.height());
        widget.setMinimumSize(size);
        widget.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        widget.resize(size);
    }

    QPointer<QWidget> main;
};

QSize guessedArea(const QSize &output)
{
    return QSize(output.width(), qMax(1, output.height() - guessedPanelsHeight));
}

QHash<QString, QSize> &measuredAreas()
{
    static QHash<QString, QSize> areas;
    return areas;
}
} // namespace

namespace NativeWayland {
bool active()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void prepare(QWidget &window)
{
    if (!active())
        return;
    availableGeometry(window.screen());
    if (auto *mainWindow = qobject_cast<DMainWindow *>(&window))
        frameByStrip(*mainWindow);
    qApp->installEventFilter(new DecoratedWindows(&window, &window));
}

QRect availableGeometry(QScreen *screen)
{
    const QRect output = screen->geometry();
    if (!active()) {
        // On XWayland, Sway's and Weston's window managers tell X programs nothing of the
        // compositor's panels: the whole screen seems available.
        const QRect available = screen->availableGeometry();
        if (available != output || qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            return available;
        return QRect(output.topLeft(), guessedArea(output.size()));
    }
    QHash<QString, QSize> &areas = measuredAreas();
    auto known = areas.constFind(screen->name());
    if (known == areas.constEnd()) {
        AreaProbe probe(screen);
        known = areas.insert(screen->name(), probe.measure());
    }
    const QSize area = known->isValid()
        ? known->boundedTo(output.size()) - QSize(placementSlack, placementSlack)
        : guessedArea(output.size());
    return QRect(output.topLeft(), area);
}
} // namespace NativeWayland
