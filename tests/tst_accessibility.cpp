// SPDX-License-Identifier: GPL-3.0-or-later
// What assistive tools read of the window: the result list row by row, and the controls that show
// no text of their own.
#include "list/multilistitem.h"
#include "mainwindowprobe.h"
#include "testmain.h"

#include <DTitlebar>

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
    void controlsHaveNames();
};

namespace {
// Qt tells assistive tools of changes only while one listens, or when asked to, before it starts.
const bool alwaysOn = qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");

const char busLauncher[] = "/usr/libexec/at-spi-bus-launcher";
// The accessibility bus, started by the test: the test session bus starts nothing on demand.
QProcess *accessibilityBus = nullptr;

const QStringList builtIn { "114.114.114.114", "114.114.115.115", "223.5.5.5", "223.6.6.6",
                            "112.124.47.27" };

struct Update
{
    QAccessible::Event type;
    int child;
    bool operator==(const Update &other) const
    {
        return type == other.type && child == other.child;
    }
};

QList<Update> updates;

void recordUpdate(QAccessibleEvent *event)
{
    if (dynamic_cast<MultiListView *>(event->object()))
        updates << Update { event->type(), event->child() };
}

QList<Update> updatesFor(int from, int to, QAccessible::Event type)
{
    QList<Update> list;
    for (int child = from; child < to; ++child)
        list << Update { type, child };
    return list;
}

QStringList loopbackList(int count)
{
    QStringList list;
    for (int i = 1; i <= count; ++i)
        list << QStringLiteral("127.0.0.%1").arg(i);
    return list;
}

QAccessibleInterface *listOf(const MainWindowProbe &probe)
{
    return QAccessible::queryAccessibleInterface(probe.listView());
}

QStringList rowTexts(QAccessibleInterface *list, QAccessible::Text text)
{
    QStringList texts;
    for (int i = 0; i < list->childCount(); ++i)
        texts << list->child(i)->text(text);
    return texts;
}

void showTestPage(MainWindow &window, MainWindowProbe &probe)
{
    window.show();
    probe.ui()->stackedWidget->setCurrentWidget(probe.ui()->page_Test);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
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
}

void TestAccessibility::listReadsRows()
{
    MainWindow window;
    MainWindowProbe probe(window);
    QAccessibleInterface *list = listOf(probe);
    QVERIFY(list);
    QCOMPARE(list->role(), QAccessible::List);
    QCOMPARE(list->text(QAccessible::Name), QStringLiteral("DNS服务器测试结果"));
    QCOMPARE(list->childCount(), 5);
    QCOMPARE(rowTexts(list, QAccessible::Name), builtIn);
    QCOMPARE(rowTexts(list, QAccessible::Description),
             QVector<QString>(5, QStringLiteral("待测试")).toList());
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface *row = list->child(i);
        QCOMPARE(row->role(), QAccessible::ListItem);
        QCOMPARE(row->parent(), list);
        QCOMPARE(list->indexOfChild(row), i);
    }

    updates.clear();
    probe.setItemResult(2, QStringLiteral("8.1/9.0/10.4/0.9"));
    QCOMPARE(updates, (QList<Update> { { QAccessible::DescriptionChanged, 2 } }));
    QCOMPARE(list->child(2)->text(QAccessible::Description), QStringLiteral("8.1/9.0/10.4/0.9"));

    updates.clear();
    probe.setBestIndex(2);
    probe.colorBestItem(true, Qt::red);
    QCOMPARE(updates, (QList<Update> { { QAccessible::DescriptionChanged, 2 } }));
    QCOMPARE(list->child(2)->text(QAccessible::Description),
             QStringLiteral("8.1/9.0/10.4/0.9，最佳服务器"));
    QCOMPARE(rowTexts(list, QAccessible::Description).filter(QStringLiteral("最佳")).size(), 1);
}

void TestAccessibility::rowsFollowListUpdates()
{
    MainWindow window;
    MainWindowProbe probe(window);
    QAccessibleInterface *list = listOf(probe);
    QAccessibleInterface *fifth = list->child(4);
    QVERIFY(fifth->isValid());
    updates.clear();

    probe.setDnsList(loopbackList(30));
    QCOMPARE(list->childCount(), 30);
    QCOMPARE(rowTexts(list, QAccessible::Name), loopbackList(30));
    QCOMPARE(fifth->text(QAccessible::Name), QStringLiteral("127.0.0.5"));
    QCOMPARE(updates.mid(10), updatesFor(5, 30, QAccessible::ObjectCreated));
    for (int row = 0; row < 5; ++row) {
        QVERIFY(updates.contains(Update { QAccessible::NameChanged, row }));
        QVERIFY(updates.contains(Update { QAccessible::DescriptionChanged, row }));
    }

    updates.clear();
    probe.setDnsList(loopbackList(2));
    QList<Update> gone = updatesFor(2, 30, QAccessible::ObjectDestroyed);
    std::reverse(gone.begin(), gone.end());
    QCOMPARE(updates.mid(0, 28), gone);
    QCOMPARE(list->childCount(), 2);
    QVERIFY(!list->child(2));
    QCOMPARE(rowTexts(list, QAccessible::Name), loopbackList(2));
}

void TestAccessibility::rowPlacesFollowScrolling()
{
    MainWindow window;
    MainWindowProbe probe(window);
    probe.setDnsList(loopbackList(30));
    showTestPage(window, probe);
    QAccessibleInterface *list = listOf(probe);
    const QRect listRect = list->rect();
    QVERIFY(!listRect.isEmpty());

    const auto showing = [&](int row) {
        probe.listView()->repaint();
        const QRect rect = list->child(row)->rect();
        const bool offscreen = list->child(row)->state().offscreen;
        if (offscreen != rect.isEmpty())
            return -1; // the two disagree
        return offscreen ? 0 : int(listRect.contains(rect));
    };
    QCOMPARE(showing(0), 1);
    QCOMPARE(showing(29), 0);

    probe.listView()->scrollToRow(29);
    QCOMPARE(showing(0), 0);
    QCOMPARE(showing(29), 1);
    const QRect last = list->child(29)->rect();
    QCOMPARE(list->childAt(last.center().x(), last.center().y()), list->child(29));
    QCOMPARE(last.bottom(), listRect.bottom());
}

void TestAccessibility::controlsHaveNames()
{
    MainWindow window;
    MainWindowProbe probe(window);
    showTestPage(window, probe);
    const auto nameOf = [](QObject *object) {
        return QAccessible::queryAccessibleInterface(object)->text(QAccessible::Name);
    };
    QCOMPARE(nameOf(probe.ui()->progressBar), QStringLiteral("测试进度"));
    QCOMPARE(nameOf(probe.ui()->label_DNS_exp), QStringLiteral("域名解析过程"));
    QVERIFY(!QAccessible::queryAccessibleInterface(probe.ui()->label_DNS_exp)
                 ->text(QAccessible::Description)
                 .isEmpty());

    auto *menuButton
        = window.titlebar()->findChild<QWidget *>(QStringLiteral("DTitlebarDWindowOptionButton"));
    QVERIFY(menuButton);
    QCOMPARE(nameOf(menuButton), QStringLiteral("主菜单"));

    QAccessibleInterface *box = QAccessible::queryAccessibleInterface(probe.ui()->comboBox_hw);
    const auto labels = box->relations(QAccessible::Label);
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.first().first->object(), probe.ui()->label_ip);
    QCOMPARE(labels.first().first->text(QAccessible::Name), QStringLiteral("请选择当前网卡"));
}

VELTRAND_TEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
