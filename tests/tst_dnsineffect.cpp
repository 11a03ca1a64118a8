// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a server is the first in effect, from NetworkManager's DNS configuration, and the line
// the success box says of it. The configurations are those NetworkManager 1.42 gave in the
// sandbox for each arrangement.
#include "core/changetext.h"
#include "core/dnsineffect.h"

#include <QTest>

using DnsInEffect::Entry;

Q_DECLARE_METATYPE(DnsInEffect::Entry)

class TestDnsInEffect : public QObject
{
    Q_OBJECT

private slots:
    void judge_data();
    void judge();
};

namespace {
const Entry ours { { "10.0.0.53" }, "eth0", 100 };
const Entry ours6 { { "fd00::53" }, "eth0", 99 };
const Entry other { { "10.210.0.53" }, "eth1", 100 };
const Entry vpnLike { { "10.210.0.53" }, "eth1", 50 };
const Entry exclusive { { "10.210.0.53" }, "eth1", -1 };
} // namespace

void TestDnsInEffect::judge_data()
{
    QTest::addColumn<QList<Entry>>("configuration");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("line");

    const QString first = QStringLiteral("正在使用：10.0.0.53 是首先使用的DNS服务器。");
    const QString behind
        = QStringLiteral("但网卡 eth1 上的连接的DNS服务器 10.210.0.53 排在 10.0.0.53 之前。");
    QTest::newRow("alone") << QList<Entry> { ours } << "10.0.0.53" << first;
    QTest::newRow("ahead of another connection")
        << QList<Entry> { ours, other } << "10.0.0.53" << first;
    QTest::newRow("IPv6 ahead of the device's IPv4")
        << QList<Entry> { ours6, { { "10.200.0.1" }, "eth0", 100 } } << "fd00::53"
        << "正在使用：fd00::53 是首先使用的DNS服务器。";
    // Activated first, or holding the default route: NetworkManager lists it first.
    QTest::newRow("behind another connection")
        << QList<Entry> { other, ours } << "10.0.0.53" << behind;
    QTest::newRow("behind a priority of 50")
        << QList<Entry> { vpnLike, ours } << "10.0.0.53" << behind;
    QTest::newRow("shut out by a negative priority")
        << QList<Entry> { exclusive, ours } << "10.0.0.53"
        << "但系统没有使用 10.0.0.53：别的网络连接的DNS服务器优先。";
    QTest::newRow("not in the configuration")
        << QList<Entry> { other } << "10.0.0.53"
        << "但系统没有使用 10.0.0.53：别的网络连接的DNS服务器优先。";
    // After an undo: whichever server of the device's comes first.
    QTest::newRow("the device's first, any server")
        << QList<Entry> { { {}, "eth2", 100 }, ours, other } << QString() << first;
    QTest::newRow("the device has none")
        << QList<Entry> { other } << QString() << "网卡 eth0 现在没有正在使用的DNS服务器。";
}

void TestDnsInEffect::judge()
{
    QFETCH(QList<Entry>, configuration);
    QFETCH(QString, server);
    QFETCH(QString, line);
    QCOMPARE(ChangeText::inEffect(DnsInEffect::judge(configuration, QStringLiteral("eth0"), server),
                                  QStringLiteral("eth0")),
             line);
}

QTEST_APPLESS_MAIN(TestDnsInEffect)
#include "tst_dnsineffect.moc"
