// SPDX-License-Identifier: GPL-3.0-or-later
// The interface listing, inside a network namespace whose interfaces the wrapper script made.
#include "controls.h"
#include "debugcapture.h"
#include "network/networkutils.h"
#include "testmain.h"
#include "window/mainwindow.h"

#include <QComboBox>
#include <QFile>
#include <QRegularExpression>

// Checks the IPv4 listing of NetworkUtils, its debug output and the window's combo box against an
// address table whose path comes from the environment. init reads VELTRAND_NETNS_CASE before each
// test function: "loopback" admits onlyLoopbackGivesEmptyBox alone, another non-empty value admits
// the other three, and an empty one skips them all. The expected list is parsed from the table in
// file order and compared whole, so the order of the addresses counts as well as their presence.
class TestInterfaces : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void listsUsableAddresses();
    void writesDebugLinesPerInterface();
    void boxOffersTheListFirstCurrent();
    void onlyLoopbackGivesEmptyBox();

private:
    QString scenario;
};

namespace {
// What `ip -o addr show` says should be listed: IPv4 that is not loopback. Qt derives a broadcast
// address for every IPv4 entry on Linux, point-to-point ones included, so among the addresses
// made here only IPv6 and loopback entries drop out.
QStringList expectedFromAddressTable()
{
    QFile file(QString::fromLocal8Bit(qgetenv("VELTRAND_ADDRESS_TABLE")));
    // An unreadable table gives an empty list, which then disagrees with a listing that did find
    // addresses.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList expected;
    static const QRegularExpression line(
        QStringLiteral("^\\d+:\\s+(\\S+)\\s+inet\\s+([0-9.]+)[ /]"));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &text : lines) {
        const QRegularExpressionMatch m = line.match(text);
        if (!m.hasMatch() || m.captured(2).startsWith(QLatin1String("127.")))
            continue;
        // A name such as "veth0@if5" is cut to "veth0"; one without "@" stays whole.
        expected << m.captured(1).section(QLatin1Char('@'), 0, 0) + QLatin1Char(':')
                + m.captured(2);
    }
    return expected;
}
} // namespace

void TestInterfaces::init()
{
    scenario = QString::fromLatin1(qgetenv("VELTRAND_NETNS_CASE"));
    if (scenario.isEmpty())
        QSKIP("run through interfaces-netns.sh, which makes the interfaces");
    const bool loopbackCase
        = QByteArray(QTest::currentTestFunction()) == "onlyLoopbackGivesEmptyBox";
    // Skips when exactly one side holds: the loopback test outside its namespace, or another test
    // inside it.
    if (loopbackCase != (scenario == QLatin1String("loopback")))
        QSKIP("belongs to the other namespace");
}

void TestInterfaces::listsUsableAddresses()
{
    NetworkUtils utils;
    const QStringList listed = utils.getInterfaces();
    QCOMPARE(listed, expectedFromAddressTable());

    // Two empty lists would also be equal, so these named entries prove that the interfaces were
    // there.
    QCOMPARE(listed.count(QStringLiteral("eth0:192.0.2.10")), 1);
    QVERIFY(listed.contains(QStringLiteral("down0:203.0.113.7")));
    QVERIFY(listed.contains(QStringLiteral("ptp0:198.51.100.5")));
    QVERIFY(listed.filter(QStringLiteral("lo:")).isEmpty());
    QVERIFY(listed.filter(QStringLiteral(":2001")).isEmpty());
    const QStringList six = listed.filter(QRegularExpression(QStringLiteral("^six0:")));
    QCOMPARE(six,
             QStringList({ "six0:198.18.1.1", "six0:198.18.2.1", "six0:198.18.3.1",
                           "six0:198.18.5.1", "six0:198.18.6.1" }));
}

void TestInterfaces::writesDebugLinesPerInterface()
{
    DebugCapture debug;
    NetworkUtils().getInterfaces();
    const QStringList lines = debug.lines();

    const int eth0 = lines.indexOf(QStringLiteral("\"eth0\""));
    QVERIFY(eth0 >= 0);
    // value() gives an empty string past the end, so a missing line fails the comparison instead
    // of reading out of range.
    QCOMPARE(lines.value(eth0 + 1),
             QStringLiteral("\"192.0.2.10\" \"255.255.255.0\" \"192.0.2.255\""));
    QVERIFY(!lines.value(eth0 + 2).startsWith(QLatin1String("\"192.0.2.10\""))); // one entry only

    const int lo = lines.indexOf(QStringLiteral("\"lo\""));
    QVERIFY(lo >= 0);
    QVERIFY(!lines.value(lo + 1).contains(QLatin1String("127.0.0.1")));
    const int six0 = lines.indexOf(QStringLiteral("\"six0\""));
    QVERIFY(six0 >= 0);
    // Five matches among the five lines after the name mean that no other line comes between the
    // addresses.
    QCOMPARE(lines.mid(six0 + 1, 5).filter(QStringLiteral("198.18.")).size(), 5);
    QVERIFY(lines.filter(QStringLiteral("127.0.0.5")).isEmpty());
}

void TestInterfaces::boxOffersTheListFirstCurrent()
{
    MainWindow window;
    QComboBox *box = Controls(window).interfaces;
    QStringList items;
    for (int i = 0; i < box->count(); ++i) {
        items << box->itemText(i);
        QVERIFY(box->itemIcon(i).isNull());
        QVERIFY(!box->itemData(i).isValid());
    }
    QCOMPARE(items, expectedFromAddressTable());
    // An empty box has index -1 and fails here, before first() is called on an empty list.
    QCOMPARE(box->currentIndex(), 0);
    QCOMPARE(box->currentText(), items.first());
}

void TestInterfaces::onlyLoopbackGivesEmptyBox()
{
    QVERIFY(NetworkUtils().getInterfaces().isEmpty());
    MainWindow window;
    QCOMPARE(Controls(window).interfaces->count(), 0);
    QCOMPARE(Controls(window).interfaces->currentIndex(), -1);
}

VELTRAND_TEST_MAIN(TestInterfaces)
#include "tst_interfaces.moc"
