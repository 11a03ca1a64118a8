// SPDX-License-Identifier: GPL-3.0-or-later
// The apply flow against a real NetworkManager. apply-real-nm.sh runs this inside a sandbox that
// has one interface with one active profile; nothing here reaches the machine's own network.
#include "listserver.h"
#include "mainwindowprobe.h"
#include "messageboxanswerer.h"
#include "nmclioutput.h"
#include "testmain.h"
#include "twinprofiles.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>

class TestApplyNm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void applyWritesBestServer();
    void failuresLeaveProfileAlone_data();
    void failuresLeaveProfileAlone();
    void unknownProfileIsReported();
    void listArrivingDuringConfirmationWritesNothing();
    void twinNamesChangeOnlyTheActiveProfile();

private:
    QString ifname;
    QString uuid;
};

namespace {
// A configuration value inside the sandbox only: nothing is sent to it.
const char bestServer[] = "127.0.0.53";
const char answered[] = "10.123/11.456/12.789/0.987";

QString dnsOf(const QString &uuid)
{
    return nmcliOutput({ "-g", "ipv4.dns,ipv4.ignore-auto-dns", "con", "show", uuid });
}

QString describe(const MessageBoxAnswerer::Seen &box)
{
    return box.title + QStringLiteral(" | ") + box.text;
}
} // namespace

void TestApplyNm::initTestCase()
{
    ifname = QString::fromLocal8Bit(qgetenv("VELTRAND_SANDBOX_IFNAME"));
    uuid = QString::fromLocal8Bit(qgetenv("VELTRAND_SANDBOX_UUID"));
    if (ifname.isEmpty() || uuid.isEmpty())
        QSKIP("run through apply-real-nm.sh, which starts the NetworkManager sandbox");
    // The list server runs on the sandbox's own loopback.
    qputenv("VELTRAND_LIST_HOST", "127.0.0.1");
    for (const char *name : { "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY" })
        qunsetenv(name);
}

void TestApplyNm::applyWritesBestServer()
{
    MainWindow window;
    MainWindowProbe probe(window);
    // The box lists the sandbox's one interface with the address its profile gave it.
    const QString entry = ifname + QStringLiteral(":10.200.0.2");
    QCOMPARE(probe.ui()->comboBox_hw->currentText(), entry);
    probe.setFinishedRun(bestServer, answered);

    MessageBoxAnswerer answerer;
    answerer.answerWith(QMessageBox::Yes);
    probe.ui()->set_Result_Btn->click();
    QVERIFY(answerer.waitForBoxes(2, 30000));
    QCOMPARE(describe(answerer.seen().at(1)), QStringLiteral("成功 | 重启成功"));
    QVERIFY(dnsApplied);
    QCOMPARE(dnsOf(uuid), QStringLiteral("127.0.0.53\nyes"));
    QCOMPARE(nmcliOutput({ "-g", "GENERAL.STATE", "con", "show", uuid }),
             QStringLiteral("activated"));
}

void TestApplyNm::failuresLeaveProfileAlone_data()
{
    QTest::addColumn<QString>("best");
    QTest::addColumn<bool>("shortName");
    QTest::addColumn<QString>("message");

    // The address is literal, so it goes to nmcli, which refuses it for ipv4.dns.
    QTest::newRow("IPv6 server")
        << "::1" << false
        << "错误 | NetworkManager 没有接受对该网络连接的修改，连接保持不变。\nnmcli con mod: exit "
           "code 1: Error: Failed to modify connection 'veltrand-test': ipv4.dns: 1. DNS server "
           "address is invalid";
    // grep keeps the line, but its device is another one.
    QTest::newRow("interface name a prefix of the device")
        << bestServer << true << "错误 | 无法获取硬件UUID，请确认选择了正确的网络设备";
}

void TestApplyNm::failuresLeaveProfileAlone()
{
    QFETCH(QString, best);
    QFETCH(bool, shortName);
    QFETCH(QString, message);

    QCOMPARE(
        nmcliOutput({ "con", "mod", uuid, "ipv4.dns", "127.0.0.54", "ipv4.ignore-auto-dns", "no" }),
        QString());
    MainWindow window;
    MainWindowProbe probe(window);
    probe.setFinishedRun(best, answered);
    if (shortName) {
        probe.ui()->comboBox_hw->clear();
        probe.ui()->comboBox_hw->addItem(ifname.chopped(1) + QStringLiteral(":10.200.0.2"));
    }

    MessageBoxAnswerer answerer;
    answerer.answerWith(QMessageBox::Yes);
    probe.ui()->set_Result_Btn->click();
    QVERIFY(answerer.waitForBoxes(2, 30000));
    QTest::qWait(300);
    QCOMPARE(answerer.seen().size(), 2);
    QCOMPARE(describe(answerer.seen().at(1)), message);
    QVERIFY(!dnsApplied);
    QCOMPARE(dnsOf(uuid), QStringLiteral("127.0.0.54\nno"));
}

void TestApplyNm::unknownProfileIsReported()
{
    NetworkUtils utils;
    QSignalSpy failed(&utils, &NetworkUtils::changeFailed);
    QSignalSpy succeeded(&utils, &NetworkUtils::restartSuccessed);
    utils.changeDns(QHostAddress(QString::fromLatin1(bestServer)),
                    QStringLiteral("00000000-0000-4000-8000-000000000000"));
    QVERIFY(failed.wait(10000));
    const auto failure = qvariant_cast<StepFailure>(failed.at(0).at(0));
    QCOMPARE(failure.command, QStringLiteral("nmcli con mod"));
    QCOMPARE(failure.kind, StepFailure::Kind::ExitCode);
    QCOMPARE(failure.exitCode, 10);
    QVERIFY2(failure.standardError.startsWith(QStringLiteral("Error: unknown connection")),
             qPrintable(failure.standardError));
    QTest::qWait(300);
    QCOMPARE(failed.size(), 1);
    QCOMPARE(succeeded.size(), 0);
}

void TestApplyNm::listArrivingDuringConfirmationWritesNothing()
{
    QCOMPARE(
        nmcliOutput({ "con", "mod", uuid, "ipv4.dns", "127.0.0.54", "ipv4.ignore-auto-dns", "no" }),
        QString());
    ListServer server;
    QVERIFY(server.listen());
    server.enqueue(ListServer::ok("127.0.0.2\n"));
    MainWindow window;
    MainWindowProbe probe(window);
    probe.setFinishedRun(bestServer, answered);
    probe.ui()->update_DNS_List->click();

    // The list comes in while the user reads the box; then the user confirms.
    MessageBoxAnswerer answerer;
    answerer.whileOpen([&](const MessageBoxAnswerer::Seen &) {
        QVERIFY(
            QTest::qWaitFor([&] { return probe.dnsList() == QStringList { "127.0.0.2" }; }, 10000));
    });
    answerer.answerWith(QMessageBox::Yes);
    probe.ui()->set_Result_Btn->click();
    QVERIFY(answerer.waitForBoxes(2, 30000));
    QTest::qWait(500);
    QCOMPARE(answerer.seen().size(), 2);
    QCOMPARE(
        describe(answerer.seen().at(1)),
        QStringLiteral("请重新测试 | "
                       "服务器列表已更改，测试结果已失效：请重新测试，然后再设置。未作任何更改。"));
    QVERIFY(!dnsApplied);
    QCOMPARE(dnsOf(uuid), QStringLiteral("127.0.0.54\nno"));
}

void TestApplyNm::twinNamesChangeOnlyTheActiveProfile()
{
    // nmcli would resolve the shared name to the inactive twin, and bring that one up.
    TwinProfiles twins(ifname, uuid);
    QVERIFY2(twins.error.isEmpty(), qPrintable(twins.error));
    MainWindow window;
    MainWindowProbe probe(window);
    probe.setFinishedRun(bestServer, answered);

    MessageBoxAnswerer answerer;
    answerer.answerWith(QMessageBox::Yes);
    probe.ui()->set_Result_Btn->click();
    QVERIFY(answerer.waitForBoxes(2, 30000));
    QCOMPARE(describe(answerer.seen().at(1)), QStringLiteral("成功 | 重启成功"));
    QCOMPARE(dnsOf(twins.activeUuid), QStringLiteral("127.0.0.53\nyes"));
    QCOMPARE(dnsOf(twins.inactiveUuid), QStringLiteral("no"));
    QCOMPARE(twins.onInterface(), twins.activeUuid + QStringLiteral("\n10.200.0.2/24"));
}

VELTRAND_TEST_MAIN(TestApplyNm)
#include "tst_apply_nm.moc"
