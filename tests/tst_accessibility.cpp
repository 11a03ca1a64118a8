// SPDX-License-Identifier: GPL-3.0-or-later
// What assistive tools read of the window: the result list row by row as the keyboard reaches it,
// the end of a run, the interface box, every message box, and the controls that show no text of
// their own.
#include "app/startup.h"
#include "controls.h"
#include "fakeprograms.h"
#include "list/multilistitem.h"
#include "list/multilistview.h"
#include "mainwindowprobe.h"
#include "messageboxanswerer.h"
#include "testmain.h"
#include "testruns.h"

#include <DAboutDialog>
#include <DTitlebar>
#include <QStackedWidget>

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>

class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void listReadsRows();
    void rowsFollowListUpdates();
    void rowPlacesFollowScrolling();
    void keyboardReachesRows();
    void runEndIsAnnounced_data();
    void runEndIsAnnounced();
    void interfaceBoxSpeaksEntry();
    void messageBoxesCarryTheirText();
    void controlsHaveNames();
};

namespace {
// Qt tells assistive tools of changes only while one listens, or when asked to, before it starts.
const bool alwaysOn = qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");

const char busLauncher[] = "/usr/libexec/at-spi-bus-launcher";
// The accessibility bus, started by the test: the test session bus starts nothing on demand.
QProcess *accessibilityBus = nullptr;

struct Update
{
    QAccessible::Event type;
    int child;
    bool operator==(const Update &other) const
    {
        return type == other.type && child == other.child;
    }
};

QList<Update> updates; // of the result list
QList<std::pair<QPointer<QObject>, Update>> otherUpdates; // of everything else

void recordUpdate(QAccessibleEvent *event)
{
    const Update update { event->type(), event->child() };
    if (dynamic_cast<MultiListView *>(event->object()))
        updates << update;
    else
        otherUpdates << std::make_pair(QPointer<QObject>(event->object()), update);
}

bool toldOf(QObject *object, const Update &update)
{
    for (const auto &told : qAsConst(otherUpdates)) {
        if (told.first == object && told.second == update)
            return true;
    }
    return false;
}

// What the result list's rows say before a run.
QStringList untestedNames(const QStringList &addresses = builtInServers())
{
    QStringList names;
    for (const QString &address : addresses)
        names << address + QStringLiteral("，待测试");
    return names;
}

QAccessibleInterface *listOf(const MainWindow &window)
{
    return QAccessible::queryAccessibleInterface(Controls(window).list);
}

QStringList rowTexts(QAccessibleInterface *list, QAccessible::Text text)
{
    QStringList texts;
    for (int i = 0; i < list->childCount(); ++i)
        texts << list->child(i)->text(text);
    return texts;
}

void showTestPage(MainWindow &window)
{
    Controls(window).showTestPage(window);
}

// The test page shown, and the window active, so that keys reach it.
void showActiveTestPage(MainWindow &window)
{
    showTestPage(window);
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}
} // namespace

void TestAccessibility::initTestCase()
{
    QVERIFY(alwaysOn);
    QVERIFY(!QAccessible::isActive()); // sets Qt's bridge up, which waits for the bus
    if (!QFileInfo(QString::fromLatin1(busLauncher)).isExecutable())
        QSKIP("at-spi2-core is not installed (scripts/setup.sh installs it)");
    // Started as a desktop session starts it; Qt's bridge watches the session bus for its name.
    accessibilityBus = new QProcess;
    accessibilityBus->start(QString::fromLatin1(busLauncher),
                            { QStringLiteral("--launch-immediately") });
    QVERIFY(accessibilityBus->waitForStarted());
    QTRY_VERIFY(QDBusConnection::sessionBus().interface()->isServiceRegistered(
        QStringLiteral("org.a11y.Bus")));
    QDBusInterface bus(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                       QStringLiteral("org.a11y.Bus"));
    const QDBusReply<QString> address = bus.call(QStringLiteral("GetAddress"));
    QVERIFY2(address.isValid(), qPrintable(address.error().message()));
    QTRY_VERIFY(QAccessible::isActive());
    QAccessible::installUpdateHandler(recordUpdate);
}

void TestAccessibility::cleanupTestCase()
{
    if (!accessibilityBus)
        return;
    accessibilityBus->terminate();
    accessibilityBus->waitForFinished();
    delete accessibilityBus;
}

void TestAccessibility::cleanup()
{
    updates.clear();
    otherUpdates.clear();
}

void TestAccessibility::listReadsRows()
{
    MainWindow window;
    MainWindowProbe probe(window);
    QAccessibleInterface *list = listOf(window);
    QVERIFY(list);
    QCOMPARE(list->role(), QAccessible::List);
    QCOMPARE(list->text(QAccessible::Name), QStringLiteral("DNS服务器测试结果"));
    QCOMPARE(list->childCount(), 5);
    // Everything a row says is in its name: screen readers do not always speak descriptions.
    QCOMPARE(rowTexts(list, QAccessible::Name), untestedNames());
    QCOMPARE(rowTexts(list, QAccessible::Description), QVector<QString>(5).toList());
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface *row = list->child(i);
        QCOMPARE(row->role(), QAccessible::ListItem);
        QCOMPARE(row->parent(), list);
        QCOMPARE(list->indexOfChild(row), i);
    }

    updates.clear();
    probe.showResult(2, QStringLiteral("8.1/9.0/10.4/0.9"));
    QCOMPARE(updates, (QList<Update> { { QAccessible::NameChanged, 2 } }));
    QCOMPARE(
        list->child(2)->text(QAccessible::Name),
        QStringLiteral("223.5.5.5，最优 8.1 毫秒，平均 9.0 毫秒，最差 10.4 毫秒，方差 0.9 毫秒"));
    probe.showResult(4, QStringLiteral("000/999/999/0"));
    QCOMPARE(list->child(4)->text(QAccessible::Name), QStringLiteral("112.124.47.27，无应答"));
    probe.showResult(3, QStringLiteral("7.5/7.5/7.5/0.000"), 1);
    QCOMPARE(
        list->child(3)->text(QAccessible::Name),
        QStringLiteral("223.6.6.6，最优 7.5 毫秒，平均 7.5 毫秒，最差 7.5 毫秒，方差 0.000 毫秒，"
                       "丢包 2 次，共 3 次"));

    updates.clear();
    probe.markBest(2);
    QCOMPARE(updates, (QList<Update> { { QAccessible::NameChanged, 2 } }));
    QCOMPARE(
        list->child(2)->text(QAccessible::Name),
        QStringLiteral("223.5.5.5，最优 8.1 毫秒，平均 9.0 毫秒，最差 10.4 毫秒，方差 0.9 毫秒，"
                       "最佳服务器"));
    QCOMPARE(rowTexts(list, QAccessible::Name).filter(QStringLiteral("最佳")).size(), 1);
}

void TestAccessibility::rowsFollowListUpdates()
{
    FakePrograms fakes;
    fakes.installPing({ "* 1.5/2.5/3.5/0.5" });
    MainWindow window;
    MainWindowProbe probe(window);
    QAccessibleInterface *list = listOf(window);
    probe.showResult(4, QStringLiteral("8.1/9.0/10.4/0.9"));
    QSet<QAccessible::Id> oldRows;
    for (int i = 0; i < list->childCount(); ++i)
        oldRows << QAccessible::uniqueId(list->child(i));

    // A replaced list is one change, however long, and its rows are new objects: what a reader
    // kept of an old row, such as its name with a result, never stands for a new one.
    const auto replacedBy = [&](const QStringList &servers) {
        updates.clear();
        probe.setDnsList(servers);
        QCOMPARE(updates, (QList<Update> { { QAccessible::ObjectCreated, 0 } }));
        QCOMPARE(list->childCount(), servers.size());
        QCOMPARE(rowTexts(list, QAccessible::Name), untestedNames(servers));
        QVERIFY(!list->child(servers.size()));
        for (int i = 0; i < list->childCount(); ++i)
            QVERIFY(!oldRows.contains(QAccessible::uniqueId(list->child(i))));
        for (const QAccessible::Id id : qAsConst(oldRows))
            QVERIFY(!QAccessible::accessibleInterface(id));
        oldRows.clear();
        for (int i = 0; i < list->childCount(); ++i)
            oldRows << QAccessible::uniqueId(list->child(i));
    };
    replacedBy(loopbackServers(30));
    if (QTest::currentTestFailed())
        return;
    replacedBy(loopbackServers(2));
    if (QTest::currentTestFailed())
        return;

    // A run starts with the rows shown anew, one change again, and then tells of each row as it
    // changes: the first row loses its mark, each row gets its result (the last one twice: once
    // more as the run ends), and the best row, here the first, is marked.
    updates.clear();
    QVERIFY(runToEnd(window));
    QCOMPARE(updates,
             (QList<Update> { { QAccessible::ObjectCreated, 0 },
                              { QAccessible::NameChanged, 0 },
                              { QAccessible::NameChanged, 0 },
                              { QAccessible::NameChanged, 1 },
                              { QAccessible::NameChanged, 1 },
                              { QAccessible::NameChanged, 0 } }));
    QCOMPARE(rowTexts(list, QAccessible::Name).filter(QStringLiteral("平均 2.5 毫秒")).size(), 2);

    // An emptied list tells of its first row gone, while the row can still be read.
    updates.clear();
    probe.setDnsList({});
    QCOMPARE(updates, (QList<Update> { { QAccessible::ObjectDestroyed, 0 } }));
    QCOMPARE(list->childCount(), 0);
}

void TestAccessibility::rowPlacesFollowScrolling()
{
    MainWindow window;
    MainWindowProbe probe(window);
    probe.setDnsList(loopbackServers(30));
    showTestPage(window);
    QAccessibleInterface *list = listOf(window);
    const QRect listRect = list->rect();
    QVERIFY(!listRect.isEmpty());

    const auto showing = [&](int row) {
        Controls(window).list->repaint();
        const QRect rect = list->child(row)->rect();
        const bool offscreen = list->child(row)->state().offscreen;
        if (offscreen != rect.isEmpty())
            return -1; // the two disagree
        return offscreen ? 0 : int(listRect.contains(rect));
    };
    QCOMPARE(showing(0), 1);
    QCOMPARE(showing(29), 0);

    Controls(window).list->scrollToRow(29);
    QCOMPARE(showing(0), 0);
    QCOMPARE(showing(29), 1);
    const QRect last = list->child(29)->rect();
    QCOMPARE(list->childAt(last.center().x(), last.center().y()), list->child(29));
    QCOMPARE(last.bottom(), listRect.bottom());
}

void TestAccessibility::keyboardReachesRows()
{
    MainWindow window;
    const Controls controls(window);
    showActiveTestPage(window);
    MultiListView *view = controls.list;
    QAccessibleInterface *list = listOf(window);

    // Screen readers speak a row when it gets the focus: each move by a key tells them.
    view->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(view->hasFocus());
    QCoreApplication::processEvents();
    QCOMPARE(list->focusChild(), nullptr); // nothing selected yet
    const struct
    {
        Qt::Key key;
        int row;
    } moves[]
        = { { Qt::Key_Down, 0 }, { Qt::Key_Down, 1 }, { Qt::Key_End, 4 }, { Qt::Key_Home, 0 } };
    for (const auto &move : moves) {
        updates.clear();
        QTest::keyClick(view, move.key);
        QCOMPARE(updates, (QList<Update> { { QAccessible::Focus, move.row } }));
        QCOMPARE(list->focusChild(), list->child(move.row));
        QVERIFY(list->child(move.row)->state().focused);
        QVERIFY(!list->child(move.row == 0 ? 1 : 0)->state().focused);
    }
    // A key that moves nothing tells nothing.
    updates.clear();
    QTest::keyClick(view, Qt::Key_Up);
    QCOMPARE(updates, QList<Update>());

    // Coming back to the list tells its current row, after the list itself.
    controls.start->setFocus(Qt::BacktabFocusReason);
    QVERIFY(!list->child(0)->state().focused);
    updates.clear();
    view->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(updates,
                 (QList<Update> { { QAccessible::Focus, -1 }, { QAccessible::Focus, 0 } }));

    // A click on a row reaches it as well.
    updates.clear();
    const QRect third = list->child(2)->rect();
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, view->mapFromGlobal(third.center()));
    QCOMPARE(updates, (QList<Update> { { QAccessible::Focus, 2 } }));
}

void TestAccessibility::runEndIsAnnounced_data()
{
    QTest::addColumn<QStringList>("answers"); // the fake ping's
    QTest::addColumn<QString>("announced");
    QTest::newRow("answered") << QStringList { "* 1.5/2.5/3.5/0.5" }
                              << QStringLiteral(
                                     "测试完成，最佳服务器 114.114.114.114，平均 2.5 毫秒");
    QTest::newRow("silent") << QStringList()
                            << QStringLiteral("测试完成，没有服务器应答，可能是本网络屏蔽了 ping");
}

void TestAccessibility::runEndIsAnnounced()
{
    QFETCH(QStringList, answers);
    QFETCH(QString, announced);
    FakePrograms fakes;
    fakes.installPing(answers);
    MainWindow window;
    showTestPage(window);
    QWidget *focused = QApplication::focusWidget();

    for (int run = 0; run < 2; ++run) {
        otherUpdates.clear();
        QVERIFY(runToEnd(window));
        // Spoken as a notification that appears, wherever the focus is; nothing shows on screen.
        QAccessibleInterface *notice = nullptr;
        for (QObject *child : window.children()) {
            QAccessibleInterface *candidate = QAccessible::queryAccessibleInterface(child);
            if (candidate && candidate->role() == QAccessible::Notification)
                notice = candidate;
        }
        QVERIFY(notice);
        QCOMPARE(notice->text(QAccessible::Name), announced);
        // One row is told as the best, none when no server answered.
        QCOMPARE(
            rowTexts(listOf(window), QAccessible::Name).filter(QStringLiteral("最佳服务器")).size(),
            answers.isEmpty() ? 0 : 1);
        QVERIFY(toldOf(notice->object(), { QAccessible::ObjectShow, -1 }));
        QVERIFY(!notice->state().invisible);
        QVERIFY(qobject_cast<QWidget *>(notice->object())->size().isEmpty());
        QCOMPARE(QApplication::focusWidget(), focused);
    }
}

void TestAccessibility::interfaceBoxSpeaksEntry()
{
    MainWindow window;
    const Controls controls(window);
    showActiveTestPage(window);
    QComboBox *box = controls.interfaces;
    box->clear();
    box->addItems({ QStringLiteral("eth0:192.0.2.5"), QStringLiteral("wlan0:198.51.100.7") });

    // On focus a reader speaks the box's description: the chosen interface.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(box);
    QCOMPARE(accessible->text(QAccessible::Description), QStringLiteral("eth0:192.0.2.5"));

    // A change while the box has the focus is told as the focus reaching the new entry.
    box->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(box->hasFocus());
    otherUpdates.clear();
    QTest::keyClick(box, Qt::Key_Down);
    QCOMPARE(box->currentIndex(), 1);
    QCOMPARE(accessible->text(QAccessible::Description), QStringLiteral("wlan0:198.51.100.7"));
    QVERIFY(toldOf(box->view(), { QAccessible::Focus, 1 }));

    // A change made elsewhere changes the description only.
    controls.start->setFocus(Qt::TabFocusReason);
    otherUpdates.clear();
    box->setCurrentIndex(0);
    QCOMPARE(accessible->text(QAccessible::Description), QStringLiteral("eth0:192.0.2.5"));
    QVERIFY(!toldOf(box->view(), { QAccessible::Focus, 0 }));
}

void TestAccessibility::messageBoxesCarryTheirText()
{
    MainWindow window;
    const Controls controls(window);
    MessageBoxAnswerer answerer;

    // Boxes of the program's flows, and any other box: each one carries its whole text as its
    // description, which screen readers speak as the box opens, and looks as it did.
    QTest::mouseClick(controls.apply, Qt::LeftButton); // no test yet
    QVERIFY(answerer.waitForBoxes(1));
    MainWindowProbe(window).setDnsList({});
    controls.start->click(); // nothing to test
    QVERIFY(answerer.waitForBoxes(2));
    QTimer::singleShot(0, [] {
        QMessageBox box(QMessageBox::Information, QStringLiteral("标题"), QStringLiteral("正文"),
                        QMessageBox::Ok);
        box.setInformativeText(QStringLiteral("详情"));
        box.exec();
    });
    QVERIFY(answerer.waitForBoxes(3));

    QCOMPARE(answerer.seen().size(), 3);
    QCOMPARE(answerer.seen().at(0).text, QStringLiteral("请先进行测试"));
    QCOMPARE(answerer.seen().at(0).title, QStringLiteral("错误"));
    for (int i = 0; i < 2; ++i)
        QCOMPARE(answerer.seen().at(i).description, answerer.seen().at(i).text);
    QCOMPARE(answerer.seen().at(2).description, QStringLiteral("正文\n详情"));
}

void TestAccessibility::controlsHaveNames()
{
    MainWindow window;
    const Controls controls(window);
    showTestPage(window);
    const auto nameOf = [](QObject *object) {
        return QAccessible::queryAccessibleInterface(object)->text(QAccessible::Name);
    };
    // The window by its title; no part of it by its class, as DTK names them.
    QCOMPARE(nameOf(&window), QStringLiteral("Ostrovel"));
    const QRegularExpression className(QStringLiteral("^([DQ][A-Z][a-z]+|MainWindow)"));
    for (QWidget *widget : window.findChildren<QWidget *>())
        QVERIFY2(!className.match(nameOf(widget)).hasMatch(), qPrintable(nameOf(widget)));
    // Nor any part of the about dialog, which has a title bar of its own.
    auto *app = qobject_cast<DApplication *>(qApp);
    Startup::describeApplication(*app);
    // Made as About makes it, and kept by the application: DTK frees a deleted one only in part.
    if (!app->aboutDialog())
        app->setAboutDialog(Startup::createAboutDialog(*app));
    DAboutDialog *about = app->aboutDialog();
    for (QWidget *widget : about->findChildren<QWidget *>())
        QVERIFY2(!className.match(nameOf(widget)).hasMatch(), qPrintable(nameOf(widget)));
    const QMap<QString, QString> buttons { { "DTitlebarDWindowOptionButton", "主菜单" },
                                           { "DTitlebarDWindowMinButton", "最小化" },
                                           { "DTitlebarDWindowMaxButton", "最大化" },
                                           { "DTitlebarDWindowQuitFullscreenButton", "退出全屏" },
                                           { "DTitlebarDWindowCloseButton", "关闭" } };
    for (auto it = buttons.cbegin(); it != buttons.cend(); ++it) {
        QWidget *button = window.titlebar()->findChild<QWidget *>(it.key());
        QVERIFY2(button, qPrintable(it.key()));
        QCOMPARE(nameOf(button), it.value());
    }
    QCOMPARE(nameOf(controls.progress), QStringLiteral("测试进度"));
    QCOMPARE(nameOf(controls.diagram), QStringLiteral("域名解析过程"));
    QVERIFY(!QAccessible::queryAccessibleInterface(controls.diagram)
                 ->text(QAccessible::Description)
                 .isEmpty());

    // Tab gives the focus to ☰ and leaves it there; the title bar would pass it on at once, and a
    // screen reader speak the title bar instead.
    auto *menuButton
        = window.titlebar()->findChild<QWidget *>(QStringLiteral("DTitlebarDWindowOptionButton"));
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    controls.pages->setCurrentWidget(controls.introPage);
    controls.next->setFocus(Qt::TabFocusReason);
    QList<QObject *> focused;
    otherUpdates.clear();
    QTest::keyClick(controls.next, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), menuButton);
    for (const auto &told : qAsConst(otherUpdates)) {
        if (told.second.type == QAccessible::Focus)
            focused << told.first;
    }
    QCOMPARE(focused, QList<QObject *>({ menuButton }));

    QAccessibleInterface *box = QAccessible::queryAccessibleInterface(controls.interfaces);
    const auto labels = box->relations(QAccessible::Label);
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.first().first->object(), controls.interfaceLabel);
    QCOMPARE(labels.first().first->text(QAccessible::Name), QStringLiteral("请选择当前网卡"));
}

VELTRAND_TEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
