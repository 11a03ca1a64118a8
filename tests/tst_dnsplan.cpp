// SPDX-License-Identifier: GPL-3.0-or-later
// What the apply and the undo write into a profile's DNS settings.
#include "core/dnsplan.h"

#include <QTest>

using ProfileDns::Family;
using ProfileDns::Settings;

// Each data function fills a table, and the test of the same name runs once for each row, passes
// the row's settings to DnsPlan and compares the outcome with the expected settings. The DNS part
// is compared through sameDns, the methods separately against the current settings, because
// neither step may change how a profile gets its addresses. Settings and Undo are table columns,
// so QTest needs both declared as metatypes.
Q_DECLARE_METATYPE(ProfileDns::Settings)
Q_DECLARE_METATYPE(DnsPlan::Undo)

class TestDnsPlan : public QObject
{
    Q_OBJECT

private slots:
    void forApply_data();
    void forApply();
    void undo_data();
    void undo();
};

namespace {
Settings profile(const QString &method4, const QStringList &ipv4, bool ignore4, int priority4 = 0,
                 const QString &method6 = QStringLiteral("auto"), const QStringList &ipv6 = {},
                 int priority6 = 0)
{
    // The IPv6 ignore flag has no parameter of its own: it is true exactly when ipv6 holds
    // servers. So { "fd00::53" } with priority 69 gives IPv6 { auto, fd00::53, true, 69 }.
    return { { method4, ipv4, ignore4, priority4 }, { method6, ipv6, !ipv6.isEmpty(), priority6 } };
}
} // namespace

void TestDnsPlan::forApply_data()
{
    QTest::addColumn<Settings>("current");
    QTest::addColumn<QString>("server");
    QTest::addColumn<Settings>("expected");

    const QString auto4 = QStringLiteral("auto");
    QTest::newRow("IPv4: the only IPv4 server, IPv6 left alone")
        << profile(auto4, { "10.0.0.53", "10.0.0.54" }, false, 0, "auto", { "fd00::53" })
        << "114.114.114.114"
        << profile(auto4, { "114.114.114.114" }, true, 0, "auto", { "fd00::53" });
    // At equal priority NetworkManager puts the IPv4 servers first.
    QTest::newRow("IPv6: ahead of IPv4 from DHCP")
        << profile(auto4, {}, false) << "fd00::53"
        << profile(auto4, {}, false, 0, "auto", { "fd00::53" }, 99);
    // The lower priority goes first, so IPv6 gets one less than IPv4: 70 gives 69. The 99 above
    // follows the same rule, as NetworkManager takes 0 to mean its default, 100 for ordinary
    // connections.
    QTest::newRow("IPv6: ahead of an IPv4 priority of the user's")
        << profile(auto4, {}, false, 70) << "fd00::53"
        << profile(auto4, {}, false, 70, "auto", { "fd00::53" }, 69);
    // 20 is already below that default of 100, so only the server and the ignore flag change.
    QTest::newRow("IPv6: already ahead")
        << profile(auto4, {}, false, 0, "auto", {}, 20) << "fd00::53"
        << profile(auto4, {}, false, 0, "auto", { "fd00::53" }, 20);
    // A negative priority shuts out others: the user's own arrangement.
    QTest::newRow("IPv6: a negative IPv4 priority left alone")
        << profile(auto4, {}, false, -10) << "fd00::53"
        << profile(auto4, {}, false, -10, "auto", { "fd00::53" }, 0);
}

void TestDnsPlan::forApply()
{
    QFETCH(Settings, current);
    QFETCH(QString, server);
    QFETCH(Settings, expected);

    const Settings written = DnsPlan::forApply(current, QHostAddress(server));
    QVERIFY2(written.sameDns(expected), qPrintable(ProfileDns::keptText(written)));
    QCOMPARE(written.ipv4.method, current.ipv4.method);
    QCOMPARE(written.ipv6.method, current.ipv6.method);
}

void TestDnsPlan::undo_data()
{
    QTest::addColumn<Settings>("current");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<DnsPlan::Undo>("undo");
    QTest::addColumn<Settings>("expected");

    const Settings applied = profile("auto", { "114.114.114.114" }, true, 0, "auto", { "fd00::1" });
    const Settings before = profile("auto", { "10.0.0.53", "10.0.0.54" }, true, 0, "auto", {}, 40);
    QTest::newRow("kept: exactly what was kept")
        << applied << true << DnsPlan::Undo::PutBack << before;
    QTest::newRow("nothing kept: automatic IPv4, IPv6 left alone")
        << applied << false << DnsPlan::Undo::Automatic
        << profile("auto", {}, false, 0, "auto", { "fd00::1" });
    // With a manual method, emptying the list leaves nothing to supply servers, hence an Undo
    // value of its own.
    QTest::newRow("nothing kept, a static address")
        << profile("manual", { "114.114.114.114" }, true) << false
        << DnsPlan::Undo::NoAutomaticSource << profile("manual", {}, false);
    // The expected profile has method auto while undo() wants the current manual kept, so both
    // checks hold only if sameDns leaves the method out.
    QTest::newRow("kept, a static address") << profile("manual", { "114.114.114.114" }, true)
                                            << true << DnsPlan::Undo::PutBack << before;
}

void TestDnsPlan::undo()
{
    QFETCH(Settings, current);
    QFETCH(bool, kept);
    QFETCH(DnsPlan::Undo, undo);
    QFETCH(Settings, expected);

    // Must stay equal to the profile of the same name in undo_data(), or the rows that put
    // settings back fail.
    const Settings before = profile("auto", { "10.0.0.53", "10.0.0.54" }, true, 0, "auto", {}, 40);
    const auto keptSettings = kept ? std::optional<Settings>(before) : std::nullopt;
    QCOMPARE(DnsPlan::undoFor(current, keptSettings), undo);
    const Settings written = DnsPlan::forUndo(current, keptSettings);
    QVERIFY2(written.sameDns(expected), qPrintable(ProfileDns::keptText(written)));
    // The methods are the profile's as they are now.
    QCOMPARE(written.ipv4.method, current.ipv4.method);
}

QTEST_APPLESS_MAIN(TestDnsPlan)
#include "tst_dnsplan.moc"
