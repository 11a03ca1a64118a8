// SPDX-License-Identifier: GPL-3.0-or-later
// The window in the sessions Debian 12's desktops start: a real compositor nested in a virtual X
// server (tests/sessions/with-compositor.sh), the program on native Wayland or on XWayland, with or
// without DTK's platform plugin (tests/sessions/with-dxcb.sh). The platform is chosen as main()
// chooses it. The compositor's output is read from the virtual X server, before and after the
// window is there: what changed is the window. VELTRAND_EXPECT_PLATFORM names the platform the
// session must give (wayland, xcb or dxcb).
#include "app/platformchoice.h"
#include "app/startup.h"
#include "applybench.h"
#include "common/nativewayland.h"
#include "controls.h"
#include "fakeprograms.h"
#include "mainwindowprobe.h"
#include "messageboxanswerer.h"
#include "testmain.h"
#include "testruns.h"

#include <DTitlebar>
#include <QStackedWidget>

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWindow>

#include <memory>

namespace {
QStringList warnings;
QtMessageHandler previousHandler = nullptr;

void recordWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg)
        warnings << message;
    previousHandler(type, context, message);
}

QProcessEnvironment hostEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), qEnvironmentVariable("VELTRAND_TEST_HOST_DISPLAY"));
    env.remove(QStringLiteral("XAUTHORITY"));
    return env;
}

// Runs a program on the host display while the event loop goes on: the window takes the input it
// causes as it comes, as it would from a user.
bool onHost(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessEnvironment(hostEnvironment());
    process.start(program, arguments);
    return QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 10000)
        && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QImage screenshot(const QString &file)
{
    if (!onHost(QStringLiteral(VELTRAND_TOOLS "/veltrand_grabscreen"), { file }))
        return QImage();
    return QImage(file);
}

// The smallest rectangle that holds every pixel of `area` that differs between the two pictures.
// Outside it, the pointer may change its shape; a window that reaches out of it is covered by
// the panel or cut by the screen's edge there, so what is seen of it inside is smaller.
QRect changedArea(const QImage &before, const QImage &after, const QRect &area)
{
    int left = after.width(), top = after.height(), right = -1, bottom = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto *was = reinterpret_cast<const QRgb *>(before.constScanLine(y));
        const auto *is = reinterpret_cast<const QRgb *>(after.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            const int change
                = qMax(qMax(qAbs(qRed(was[x]) - qRed(is[x])), qAbs(qGreen(was[x]) - qGreen(is[x]))),
                       qAbs(qBlue(was[x]) - qBlue(is[x])));
            if (change > 16) {
                left = qMin(left, x);
                right = qMax(right, x);
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

QRect workArea()
{
    const QStringList parts
        = qEnvironmentVariable("VELTRAND_TEST_WORKAREA").split(QLatin1Char(','));
    if (parts.size() != 4)
        return QRect();
    return QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
}

QString describe(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

// Where the pointer last moved over a window, in that window's coordinates.
class PointerWatch : public QObject
{
public:
    QPointF last { -1, -1 };
    int moves = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseMove) {
            last = static_cast<QMouseEvent *>(event)->localPos();
            ++moves;
        }
        return false;
    }
};

// Sway's node of the window, found by its title.
QJsonObject swayNode(const QJsonObject &node, const QString &title)
{
    if (node.value(QStringLiteral("name")).toString() == title)
        return node;
    for (const QString &children : { QStringLiteral("nodes"), QStringLiteral("floating_nodes") }) {
        for (const QJsonValue &child : node.value(children).toArray()) {
            const QJsonObject found = swayNode(child.toObject(), title);
            if (!found.isEmpty())
                return found;
        }
    }
    return QJsonObject();
}
} // namespace

class TestDesktops : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void platform();
    void windowInsideWorkArea();
    void floatsUnderTiling();
    void controlsReact();
    void stripMovesWindow();
    void boxesReadAndSurviveMaximize();
    void doubleClickKeepsSize();
    void stripButtonsNamed();
    void notificationActionQuiet();
    void cleanupTestCase();

private:
    // Moves the host's pointer to `target` on the output; the window's origin there, where the
    // pointer reached the window.
    QPoint clientOrigin(const QPoint &target);
    bool pointerReachesWindows() const
    {
        return qEnvironmentVariable("VELTRAND_TEST_COMPOSITOR") == QLatin1String("sway");
    }
    bool click(const QPoint &at)
    {
        return onHost(QStringLiteral("xdotool"),
                      { QStringLiteral("mousemove"), QString::number(at.x()),
                        QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1") });
    }
    QPoint centreOnOutput(const QWidget *widget, const QPoint &origin) const
    {
        return origin + widget->mapTo(window.get(), widget->rect().center());
    }

    QTemporaryDir shots;
    QImage before;
    QRect shown; // where the window showed on the output
    std::unique_ptr<FakePrograms> fakes;
    std::unique_ptr<MainWindow> window;
};

void TestDesktops::initTestCase()
{
    QVERIFY(workArea().isValid());
    // The compositor draws its background and panel a moment after it has started.
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QImage now = screenshot(shots.filePath(QStringLiteral("before.ppm")));
            const bool settled = !now.isNull() && now == before;
            before = now;
            QTest::qWait(300);
            return settled;
        },
        15000));
    fakes = std::make_unique<FakePrograms>();
    fakes->installPing({ QStringLiteral("* 8.1/9.0/10.4/0.9") });
    // eth0 has a profile, which the apply reads before it asks.
    fakes->installNmcli(Profiles::listing());
    previousHandler = qInstallMessageHandler(recordWarnings);
    window = std::make_unique<MainWindow>();
    Controls(*window).setInterfaces({ QStringLiteral("eth0:192.0.2.5") });
    Startup::presentWindow(*window);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void TestDesktops::platform()
{
    const QString expected = qEnvironmentVariable("VELTRAND_EXPECT_PLATFORM");
    // DTK's plugin calls itself xcb.
    QCOMPARE(DApplication::isDXcbPlatform(), expected == QLatin1String("dxcb"));
    if (expected != QLatin1String("dxcb"))
        QCOMPARE(QGuiApplication::platformName(), expected);
}

void TestDesktops::windowInsideWorkArea()
{
    // The compositor places and frames the window a moment after it is shown.
    QTest::qWait(1500);
    const QImage after = screenshot(shots.filePath(QStringLiteral("after.ppm")));
    QVERIFY(!after.isNull());
    const QRect area = workArea();
    shown = changedArea(before, after, area);
    // All of it, on X with the window manager's frame; on Wayland the compositor may add one.
    const QSize whole = NativeWayland::active() ? window->size() : window->frameGeometry().size();
    const bool inside = shown.width() >= whole.width() && shown.height() >= whole.height()
        && shown.width() <= whole.width() + 60 && shown.height() <= whole.height() + 60;
    // The two pictures tell what was seen; VELTRAND_TEST_KEEP_SHOTS names a folder for them.
    const QString keep = qEnvironmentVariable("VELTRAND_TEST_KEEP_SHOTS");
    if (!inside && !keep.isEmpty()) {
        for (const QString &name : { QStringLiteral("before"), QStringLiteral("after") })
            QFile::copy(shots.filePath(name + QStringLiteral(".ppm")),
                        keep + QLatin1Char('/') + name + QStringLiteral(".ppm"));
    }
    const QString seen = QStringLiteral("window %1 (%2x%3 with its frame) in the work area %4")
                             .arg(describe(shown))
                             .arg(whole.width())
                             .arg(whole.height())
                             .arg(describe(area));
    QVERIFY2(shown.width() >= whole.width() && shown.height() >= whole.height(), qPrintable(seen));
    // Not stretched into a tile: a shadow or the compositor's own title bar at most.
    QVERIFY2(shown.width() <= whole.width() + 60 && shown.height() <= whole.height() + 60,
             qPrintable(seen));
    // On Wayland the compositor alone places the window, by rules of its own: one that fills the
    // work area to its last row loses that row where it is put a pixel lower.
    if (NativeWayland::active())
        QVERIFY2(whole.width() < area.width() && whole.height() < area.height(), qPrintable(seen));
    QCOMPARE(window->size(), window->sizeHint());
    QCOMPARE(window->minimumSize(), window->maximumSize());
}

void TestDesktops::floatsUnderTiling()
{
    if (qEnvironmentVariable("VELTRAND_TEST_COMPOSITOR") != QLatin1String("sway"))
        QSKIP("only Sway tiles");
    QProcess sway;
    sway.start(QStringLiteral("swaymsg"), { QStringLiteral("-t"), QStringLiteral("get_tree") });
    QVERIFY(sway.waitForFinished(10000));
    const QJsonObject node = swayNode(
        QJsonDocument::fromJson(sway.readAllStandardOutput()).object(), window->windowTitle());
    QVERIFY2(!node.isEmpty(), "Sway does not know the window");
    QCOMPARE(node.value(QStringLiteral("type")).toString(), QStringLiteral("floating_con"));
}

QPoint TestDesktops::clientOrigin(const QPoint &target)
{
    PointerWatch watch;
    window->windowHandle()->installEventFilter(&watch);
    // From a little beside, so that the pointer moves onto the target.
    onHost(QStringLiteral("xdotool"),
           { QStringLiteral("mousemove"), QString::number(target.x() - 5),
             QString::number(target.y() - 5) });
    QTest::qWait(100);
    watch.moves = 0;
    onHost(
        QStringLiteral("xdotool"),
        { QStringLiteral("mousemove"), QString::number(target.x()), QString::number(target.y()) });
    const bool moved = QTest::qWaitFor([&] { return watch.moves > 0; }, 3000);
    window->windowHandle()->removeEventFilter(&watch);
    return moved ? target - watch.last.toPoint() : QPoint(-10000, -10000);
}

void TestDesktops::controlsReact()
{
    if (!pointerReachesWindows())
        QSKIP("the nested compositor does not pass the virtual X server's pointer on");
    const Controls controls(*window);
    const QPoint origin = clientOrigin(shown.center());
    QVERIFY2(shown.contains(origin),
             qPrintable(QStringLiteral("origin %1,%2").arg(origin.x()).arg(origin.y())));

    QSignalSpy next(controls.next, &QPushButton::clicked);
    QVERIFY(click(centreOnOutput(controls.next, origin)));
    QTRY_COMPARE(next.count(), 1);
    QTRY_COMPARE(controls.pages->currentWidget(), controls.testPage);

    QSignalSpy start(controls.start, &QPushButton::clicked);
    QVERIFY(click(centreOnOutput(controls.start, origin)));
    QTRY_COMPARE(start.count(), 1);
    QVERIFY(runToEnd(*window));
    QCOMPARE(fakes->calls(QStringLiteral("ping")).size(), builtInServers().size());

    // The bottom row: the apply button asks first; the answer is no.
    MessageBoxAnswerer answerer;
    answerer.answerWith(QMessageBox::No);
    QSignalSpy apply(controls.apply, &QPushButton::clicked);
    QVERIFY(click(centreOnOutput(controls.apply, origin)));
    QTRY_COMPARE(apply.count(), 1);
    QVERIFY(answerer.waitForBoxes(1));
    QCOMPARE(answerer.seen().first().title, QStringLiteral("警告"));

    QSignalSpy previous(controls.previous, &QPushButton::clicked);
    QVERIFY(click(centreOnOutput(controls.previous, origin)));
    QTRY_COMPARE(previous.count(), 1);
    QTRY_COMPARE(controls.pages->currentWidget(), controls.introPage);
}

void TestDesktops::stripMovesWindow()
{
    if (!NativeWayland::active())
        QSKIP("on X, DTK's plugin or the window manager moves the window");
    if (!pointerReachesWindows())
        QSKIP("the nested compositor does not pass the virtual X server's pointer on");
    const QPoint origin = clientOrigin(shown.center());
    DTitlebar *strip = window->titlebar();
    // An empty spot of the strip, left of the title.
    const QPoint grip
        = origin + strip->mapTo(window.get(), QPoint(strip->width() / 8, strip->height() / 2));
    const QPoint by(-40, 30);
    QStringList drag { QStringLiteral("mousemove"), QString::number(grip.x()),
                       QString::number(grip.y()),   QStringLiteral("mousedown"),
                       QStringLiteral("1"),         QStringLiteral("sleep"),
                       QStringLiteral("0.3") };
    for (int step = 1; step <= 10; ++step) {
        drag << QStringLiteral("mousemove") << QString::number(grip.x() + by.x() * step / 10)
             << QString::number(grip.y() + by.y() * step / 10) << QStringLiteral("sleep")
             << QStringLiteral("0.05");
    }
    drag << QStringLiteral("mouseup") << QStringLiteral("1");
    QVERIFY(onHost(QStringLiteral("xdotool"), drag));
    QTest::qWait(300);
    const QPoint moved = clientOrigin(shown.center() + by);
    QCOMPARE(moved, origin + by);
    QVERIFY(window->isVisible());
}

void TestDesktops::boxesReadAndSurviveMaximize()
{
    // The apply button before a test: a box says that a test comes first.
    const Controls controls(*window);
    MainWindowProbe(*window).resetTest();
    controls.next->click();
    int step = 0;
    QSize boxSize;
    int titleWidth = 0;
    bool qtDecorates = false;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (step != 0 || !box || !box->isVisible())
            return;
        step = 1;
        QTimer::singleShot(500, box, [&, box] {
            titleWidth = box->fontMetrics().horizontalAdvance(box->windowTitle());
            boxSize = box->size();
            qtDecorates = !box->windowHandle()->frameMargins().isNull();
            // What the maximize button of its title bar asks for. On Weston a window that cannot
            // take the size it is then given ends the program with a protocol error.
            box->windowHandle()->setWindowStates(Qt::WindowMaximized);
            QTimer::singleShot(1000, box, [&, box] {
                box->windowHandle()->setWindowStates(Qt::WindowNoState);
                QTimer::singleShot(300, box, [&, box] {
                    step = 2;
                    box->button(QMessageBox::Ok)->click();
                });
            });
        });
    });
    poll.start(50);
    controls.apply->click(); // returns once the box is closed
    poll.stop();
    QCOMPARE(step, 2);
    controls.previous->click();
    if (NativeWayland::active() && qtDecorates) {
        // Qt's title bar centres the title and shows it only between the icon and the buttons;
        // Sway draws title bars of its own.
        QVERIFY2(boxSize.width() >= titleWidth + 2 * 80,
                 qPrintable(
                     QStringLiteral("box %1 wide, title %2").arg(boxSize.width()).arg(titleWidth)));
    }
}

void TestDesktops::doubleClickKeepsSize()
{
    const QSize size = window->size();
    DTitlebar *strip = window->titlebar();
    QTest::mouseDClick(strip, Qt::LeftButton, Qt::NoModifier,
                       QPoint(strip->width() / 8, strip->height() / 2));
    QTest::qWait(1000);
    QVERIFY(!window->isMaximized());
    QCOMPARE(window->size(), size);
}

// A screen reader speaks the strip's own buttons by what they do, as it does DTK's on X.
void TestDesktops::stripButtonsNamed()
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        QSKIP("DTK's own title bar buttons, named by the accessibility test");
    const auto *minimize = window->findChild<QWidget *>(QStringLiteral("waylandMinimize"));
    const auto *close = window->findChild<QWidget *>(QStringLiteral("waylandClose"));
    QVERIFY(minimize && close);
    QCOMPARE(minimize->accessibleName(), QStringLiteral("最小化"));
    QCOMPARE(close->accessibleName(), QStringLiteral("关闭"));
}

void TestDesktops::notificationActionQuiet()
{
    warnings.clear();
    QVERIFY(QMetaObject::invokeMethod(window.get(), "slotActionInvoked", Q_ARG(uint, 1),
                                      Q_ARG(QString, QStringLiteral("ShowWindow"))));
    QTest::qWait(300);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    QVERIFY(window->isVisible());
}

void TestDesktops::cleanupTestCase()
{
    window.reset();
    qInstallMessageHandler(previousHandler);
}

int main(int argc, char *argv[])
{
    if (!PlatformChoice::prepare())
        return 1;
    DApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestDesktops test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_desktops.moc"
