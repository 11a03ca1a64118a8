// SPDX-License-Identifier: GPL-3.0-or-later
// The menu entry that puts a profile's DNS back to automatic, against a real NetworkManager.
// apply-real-nm.sh runs this inside a sandbox that has one interface with one active profile;
// nothing here reaches the machine's own network.
#include "controls.h"
#include "mainwindowprobe.h"
#include "messageboxanswerer.h"
#include "nmclioutput.h"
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
    // First: it needs the profile as the sandbox made it.
    void unchangedProfileStaysAsItWas();
    void restoreUndoesAnApply();
    void twinNamesRestoreOnlyTheActiveProfile();

private:
    QString ifname;
    QString uuid;
};

namespace {
// A configuration value inside the sandbox only: nothing is sent to it.
const char bestServer[] = "127.0.0.53";
// Everything of the profile's IP settings that a restore could touch.
const char settings[] = "ipv4.method,ipv4.addresses,ipv4.dns,ipv4.ignore-auto-dns,"
                        "ipv4.dns-search,ipv6.method,ipv6.dns,ipv6.ignore-auto-dns";

QString stateOf(const QString &uuid)
{
    return nmcliOutput({ "-g", "GENERAL.STATE", "con", "show", uuid });
}

// Answers Yes to the confirmation, triggers the menu entry found by its text and returns the
// title and text of the box that follows.
QString restoreThroughMenu(MainWindow &window)
{
    QAction *entry = Controls(window).undo;
    if (!entry)
        return QStringLiteral("no menu entry");
    MessageBoxAnswerer answerer;
    answerer.answerWith(QMessageBox::Yes);
    entry->trigger();
    if (!answerer.waitForBoxes(2, 30000))
        return QStringLiteral("no outcome");
    return answerer.describe(1);
}
} // namespace

void TestRestoreNm::initTestCase()
{
    ifname = QString::fromLocal8Bit(qgetenv("VELTRAND_SANDBOX_IFNAME"));
    uuid = QString::fromLocal8Bit(qgetenv("VELTRAND_SANDBOX_UUID"));
    if (ifname.isEmpty() || uuid.isEmpty())
        QSKIP("run through apply-real-nm.sh, which starts the NetworkManager sandbox");
}

void TestRestoreNm::unchangedProfileStaysAsItWas()
{
    const QString before = nmcliOutput({ "-g", settings, "con", "show", uuid });
    QVERIFY2(!before.startsWith(QStringLiteral("nmcli failed")), qPrintable(before));
    MainWindow window;

    QCOMPARE(restoreThroughMenu(window),
             QStringLiteral("information | window | 成功 | 已恢复自动获取DNS | Ok | Ok"));
    QCOMPARE(nmcliOutput({ "-g", settings, "con", "show", uuid }), before);
    QCOMPARE(stateOf(uuid), QStringLiteral("activated"));
}

void TestRestoreNm::restoreUndoesAnApply()
{
    const QString ipv6Before = nmcliOutput({ "-g", "ipv6.method,ipv6.dns", "con", "show", uuid });
    MainWindow window;
    MainWindowProbe(window).setFinishedRun(bestServer,
                                           QStringLiteral("10.123/11.456/12.789/0.987"));
    {
        MessageBoxAnswerer answerer;
        answerer.answerWith(QMessageBox::Yes);
        Controls(window).apply->click();
        QVERIFY(answerer.waitForBoxes(2, 30000));
        QCOMPARE(answerer.seen().at(1).text,
                 "重启成功\n网卡 " + qEnvironmentVariable("VELTRAND_SANDBOX_IFNAME")
                     + " 的DNS服务器已改为 127.0.0.53（域名查询应答 5 毫秒）。");
    }
    QCOMPARE(nmcliOutput({ "-g", "ipv4.dns,ipv4.ignore-auto-dns", "con", "show", uuid }),
             QStringLiteral("127.0.0.53\nyes"));
    QVERIFY(dnsApplied);

    QCOMPARE(restoreThroughMenu(window),
             QStringLiteral("information | window | 成功 | 已恢复自动获取DNS | Ok | Ok"));
    // nmcli -g prints an empty line for the empty server list.
    QCOMPARE(nmcliOutput({ "-g", "ipv4.dns,ipv4.ignore-auto-dns", "con", "show", uuid }),
             QStringLiteral("no"));
    QCOMPARE(nmcliOutput({ "-g", "ipv4.dns", "con", "show", uuid }), QString());
    QCOMPARE(nmcliOutput({ "-g", "ipv6.method,ipv6.dns", "con", "show", uuid }), ipv6Before);
    QCOMPARE(stateOf(uuid), QStringLiteral("activated"));
    QVERIFY(!dnsApplied);
}

void TestRestoreNm::twinNamesRestoreOnlyTheActiveProfile()
{
    // nmcli would resolve the shared name to the inactive twin, and bring that one up.
    TwinProfiles twins(ifname, uuid);
    QVERIFY2(twins.error.isEmpty(), qPrintable(twins.error));
    const QStringList applied { "ipv4.dns", bestServer, "ipv4.ignore-auto-dns", "yes" };
    for (const QString &profile : { twins.activeUuid, twins.inactiveUuid })
        QCOMPARE(nmcliOutput(QStringList { "con", "mod", profile } + applied), QString());
    MainWindow window;

    QCOMPARE(restoreThroughMenu(window),
             QStringLiteral("information | window | 成功 | 已恢复自动获取DNS | Ok | Ok"));
    QCOMPARE(
        nmcliOutput({ "-g", "ipv4.dns,ipv4.ignore-auto-dns", "con", "show", twins.activeUuid }),
        QStringLiteral("no"));
    QCOMPARE(
        nmcliOutput({ "-g", "ipv4.dns,ipv4.ignore-auto-dns", "con", "show", twins.inactiveUuid }),
        QStringLiteral("127.0.0.53\nyes"));
    QCOMPARE(twins.onInterface(), twins.activeUuid + QStringLiteral("\n10.200.0.2/24"));
}

VELTRAND_TEST_MAIN(TestRestoreNm)
#include "tst_restore_nm.moc"
