// SPDX-License-Identifier: GPL-3.0-or-later
// The menu entry that puts a profile's DNS back as it was before the first apply, or to automatic,
// against a real NetworkManager. apply-real-nm.sh runs this inside a sandbox that has one interface
// with one active profile; nothing here reaches the machine's own network.
#include "controls.h"
#include "core/profiledns.h"
#include "mainwindowprobe.h"
#include "messageboxanswerer.h"
#include "nmclioutput.h"
#include "sandboxprofiles.h"
#include "testmain.h"
#include "twinprofiles.h"

#include <DTitlebar>

#include <QAction>
#include <QMenu>
#include <QPushButton>

class TestRestoreNm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void nothingKeptOnAStaticAddressChangesNothing();
    void roundTrips_data();
    void roundTrips();
    void laterApplyKeepsTheFirst();
    void changedByHandInBetween();
    void twinNamesRestoreOnlyTheActiveProfile();

private:
    // Applies `server` through the apply button; the success box's text, or what went wrong.
    QString apply(MainWindow &window, const QString &server);

    QString ifname;
    QString uuid;
};

namespace {
const char answered[] = "10.123/11.456/12.789/0.987";

QString stateOf(const QString &uuid)
{
    return nmcliOutput({ "-g", "GENERAL.STATE", "con", "show", uuid });
}

// Answers Yes to the confirmation, triggers the menu entry and returns every box it showed.
QStringList restoreThroughMenu(MainWindow &window, int boxes = 2)
{
    QAction *entry = Controls(window).undo;
    if (!entry)
        return { QStringLiteral("no menu entry") };
    MessageBoxAnswerer answerer;
    answerer.answerWith(QMessageBox::Yes);
    entry->trigger();
    if (!answerer.waitForBoxes(boxes, 30000))
        return answerer.described() << QStringLiteral("no outcome");
    QTest::qWait(200);
    return answerer.described();
}
} // namespace

void TestRestoreNm::initTestCase()
{
    ifname = QString::fromLocal8Bit(qgetenv("VELTRAND_SANDBOX_IFNAME"));
    uuid = QString::fromLocal8Bit(qgetenv("VELTRAND_SANDBOX_UUID"));
    if (ifname.isEmpty() || uuid.isEmpty())
        QSKIP("run through apply-real-nm.sh, which starts the NetworkManager sandbox");
}

void TestRestoreNm::init()
{
    QCOMPARE(SandboxProfiles::reset(uuid), QString());
}

QString TestRestoreNm::apply(MainWindow &window, const QString &server)
{
    MainWindowProbe probe(window);
    probe.resetTest();
    probe.setFinishedRun(server, QLatin1String(answered));
    MessageBoxAnswerer answerer;
    answerer.answerWith(QMessageBox::Yes);
    Controls(window).apply->click();
    if (!answerer.waitForBoxes(2, 30000))
        return answerer.described().join(" / ") + " / no outcome";
    return answerer.seen().at(1).text;
}

void TestRestoreNm::nothingKeptOnAStaticAddressChangesNothing()
{
    // Automatic DNS would leave a static address with no server at all.
    const QString before = SandboxProfiles::dnsOf(uuid);
    QVERIFY2(!before.startsWith(QStringLiteral("nmcli failed")), qPrintable(before));
    MainWindow window;

    QCOMPARE(
        restoreThroughMenu(window, 1),
        QStringList { "information | window | 恢复自动获取DNS | 网卡 " + ifname
                      + " 的网络连接用固定的IP地址，没有自动获取DNS服务器的来源：恢复为自动获"
                        "取后它就没有DNS服务器了。未作任何更改。\n现在使用：没有DNS服务器 | Ok "
                        "| Ok" });
    QCOMPARE(SandboxProfiles::dnsOf(uuid), before);
    QCOMPARE(stateOf(uuid), QStringLiteral("activated"));
}

void TestRestoreNm::roundTrips_data()
{
    QTest::addColumn<QStringList>("profile"); // set on the sandbox's profile first
    QTest::addColumn<QString>("server"); // applied
    QTest::addColumn<QString>("now"); // what the undo's confirmation says the profile uses
    QTest::addColumn<QString>("restored"); // what the undo names
    QTest::addColumn<QString>("inEffect"); // its success box's last line

    const QString device = qEnvironmentVariable("VELTRAND_SANDBOX_IFNAME");
    const QString applied = QStringLiteral("127.0.0.53");
    const auto first
        = [](const QString &server) { return "正在使用：" + server + " 是首先使用的DNS服务器。"; };
    const QStringList three { "ipv4.dns", "127.0.0.61,127.0.0.62,127.0.0.63",
                              "ipv4.ignore-auto-dns", "yes" };
    QTest::newRow("three servers, automatic ones ignored")
        << three << applied << applied << "127.0.0.61, 127.0.0.62, 127.0.0.63"
        << first("127.0.0.61");
    // The profile as the sandbox makes it.
    QTest::newRow("no servers, automatic ones taken")
        << QStringList() << applied << applied << "没有DNS服务器"
        << "网卡 " + device + " 现在没有正在使用的DNS服务器。";
    QTest::newRow("one server, automatic ones taken")
        << QStringList { "ipv4.dns", "127.0.0.61" } << applied << applied << "127.0.0.61"
        << first("127.0.0.61");
    const QStringList ipv6 { "ipv6.method", "manual",   "ipv6.addresses",
                             "fd00::2/64",  "ipv6.dns", "fd00::61" };
    QTest::newRow("an IPv6 server of the profile's") << ipv6 << applied << "127.0.0.53, fd00::61"
                                                     << "fd00::61" << first("fd00::61");
    const QStringList both { "ipv4.dns",
                             "127.0.0.62,127.0.0.61",
                             "ipv4.ignore-auto-dns",
                             "yes",
                             "ipv4.dns-priority",
                             "70",
                             "ipv6.ignore-auto-dns",
                             "yes" };
    QTest::newRow("a static address and servers of both families, an IPv6 server applied")
        << both + ipv6 << "fd00::99"
        << "127.0.0.62, 127.0.0.61, fd00::99"
        << "127.0.0.62, 127.0.0.61, fd00::61" << first("127.0.0.62");
}

void TestRestoreNm::roundTrips()
{
    QFETCH(QStringList, profile);
    QFETCH(QString, server);
    QFETCH(QString, now);
    QFETCH(QString, restored);
    QFETCH(QString, inEffect);

    QCOMPARE(SandboxProfiles::set(uuid, profile), QString());
    const QString before = SandboxProfiles::dnsOf(uuid);
    QVERIFY2(!before.startsWith(QStringLiteral("nmcli failed")), qPrintable(before));
    MainWindow window;
    const QString applied = apply(window, server);
    QVERIFY2(applied.startsWith("重启成功\n网卡 " + ifname + " 的DNS服务器已改为 " + server),
             qPrintable(applied));
    QVERIFY(dnsApplied);
    QVERIFY(SandboxProfiles::dnsOf(uuid) != before);

    // The undo names what comes back, puts exactly that back, and forgets it.
    const QStringList boxes = restoreThroughMenu(window);
    QCOMPARE(boxes.size(), 2);
    QVERIFY2(boxes.at(0).startsWith("warning | window | 警告 | 网卡 " + ifname
                                    + " 的DNS服务器将恢复为：" + restored
                                    + "。它的网络连接将重启，确认？\n现在使用：" + now + " |"),
             qPrintable(boxes.at(0)));
    QCOMPARE(boxes.at(1),
             "information | window | 成功 | 网卡 " + ifname + " 的DNS服务器已恢复为：" + restored
                 + "。\n" + inEffect + " | Ok | Ok");
    QCOMPARE(SandboxProfiles::dnsOf(uuid), before);
    QCOMPARE(SandboxProfiles::kept(uuid), ProfileDns::nothingKept());
    QCOMPARE(stateOf(uuid), QStringLiteral("activated"));
    QVERIFY(!dnsApplied);
}

void TestRestoreNm::laterApplyKeepsTheFirst()
{
    QCOMPARE(SandboxProfiles::set(uuid, { "ipv4.dns", "127.0.0.61" }), QString());
    const QString before = SandboxProfiles::dnsOf(uuid);
    MainWindow window;
    QVERIFY(apply(window, "127.0.0.53").startsWith("重启成功"));
    const QString kept = SandboxProfiles::kept(uuid);
    // A new test and its best server: what the profile had before the first apply stays kept.
    QVERIFY(apply(window, "127.0.0.54").startsWith("重启成功"));
    QCOMPARE(SandboxProfiles::kept(uuid), kept);
    QCOMPARE(nmcliOutput({ "-g", "ipv4.dns", "con", "show", uuid }), QStringLiteral("127.0.0.54"));

    QCOMPARE(restoreThroughMenu(window).size(), 2);
    QCOMPARE(SandboxProfiles::dnsOf(uuid), before);
}

void TestRestoreNm::changedByHandInBetween()
{
    // Someone changes the DNS after the apply. The undo still puts back what was kept, and says
    // so beside what is there now, so that the user decides.
    QCOMPARE(SandboxProfiles::set(uuid, { "ipv4.dns", "127.0.0.61" }), QString());
    const QString before = SandboxProfiles::dnsOf(uuid);
    MainWindow window;
    QVERIFY(apply(window, "127.0.0.53").startsWith("重启成功"));
    QCOMPARE(SandboxProfiles::set(uuid, { "ipv4.dns", "127.0.0.77" }), QString());

    const QStringList boxes = restoreThroughMenu(window);
    QCOMPARE(boxes.value(0),
             "warning | window | 警告 | 网卡 " + ifname
                 + " 的DNS服务器将恢复为：127.0.0.61。它的网络连接将重启，确认？\n现在使用：127.0."
                   "0.77 | Yes No | No");
    QCOMPARE(SandboxProfiles::dnsOf(uuid), before);
}

void TestRestoreNm::twinNamesRestoreOnlyTheActiveProfile()
{
    // nmcli would resolve the shared name to the inactive twin, and bring that one up.
    TwinProfiles twins(ifname, uuid);
    QVERIFY2(twins.error.isEmpty(), qPrintable(twins.error));
    const QStringList applied { "ipv4.dns", "127.0.0.53", "ipv4.ignore-auto-dns", "yes" };
    ProfileDns::Settings before;
    before.ipv4.servers = QStringList { "127.0.0.61" };
    for (const QString &profile : { twins.activeUuid, twins.inactiveUuid }) {
        QCOMPARE(nmcliOutput(QStringList { "con", "mod", profile } + applied), QString());
        QCOMPARE(SandboxProfiles::keep(profile, ProfileDns::keptText(before)), QString());
    }
    MainWindow window;

    QCOMPARE(restoreThroughMenu(window).value(1),
             "information | window | 成功 | 网卡 " + ifname
                 + " 的DNS服务器已恢复为：127.0.0.61。\n正在使用：127.0.0.61 是首先使用的DNS服务器"
                   "。 | Ok | Ok");
    QCOMPARE(
        nmcliOutput({ "-g", "ipv4.dns,ipv4.ignore-auto-dns", "con", "show", twins.activeUuid }),
        QStringLiteral("127.0.0.61\nno"));
    QCOMPARE(
        nmcliOutput({ "-g", "ipv4.dns,ipv4.ignore-auto-dns", "con", "show", twins.inactiveUuid }),
        QStringLiteral("127.0.0.53\nyes"));
    QCOMPARE(SandboxProfiles::kept(twins.inactiveUuid), ProfileDns::keptText(before));
    QCOMPARE(twins.onInterface(), twins.activeUuid + QStringLiteral("\n10.200.0.2/24"));
}

VELTRAND_TEST_MAIN(TestRestoreNm)
#include "tst_restore_nm.moc"
