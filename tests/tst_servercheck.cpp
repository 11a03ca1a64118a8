// SPDX-License-Identifier: GPL-3.0-or-later
// Before an apply writes anything, its server must answer a name query: the check itself against
// name servers on loopback (a responder of this test's own, dnsmasq), and the apply around it with
// a fake nmcli: after the confirmation, which comes once the profile has been looked up and read.
// This is the one test that turns the stand-in of every other test off: it asks loopback addresses
// only, in a network namespace of its own.
#include "applybench.h"
#include "controls.h"
#include "dnsresponder.h"
#include "listserver.h"
#include "mainwindowprobe.h"
#include "testmain.h"
#include "testruns.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>

class TestServerCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void check_data();
    void check();
    void realServer_data();
    void realServer();
    void applyWritesOnlyAnsweringServers_data();
    void applyWritesOnlyAnsweringServers();
    void asksTheServerToBeWritten_data();
    void asksTheServerToBeWritten();
    void cancelled_data();
    void cancelled();
    void refusedWhileChecking_data();
    void refusedWhileChecking();
    void asksOnlyLoopback();
};

namespace {
using Answer = DnsResponder::Answer;
using Kind = DnsCheckEnd::Kind;
// "closed": nothing listens on the port.
enum class Server { Responder, Closed };

const char server[] = "127.0.0.53";
// The fake nmcli's profile has a server of its own; no NetworkManager answers on the bus here.
const char confirmation[] = "warning | window | 警告 | 将重启网络以生效，确认？\n网卡 eth0 "
                            "的DNS服务器将改为 127.0.0.53。\n现在使用：192.0.2.53\n"
                            "无法保存现在的DNS设置，之后不能恢复它们。 | Yes No | Yes";
const char busy[] = "information | window | 请稍候 | 正在设置DNS服务器，请稍候。 | Ok | Ok";
const char replaced[] = "warning | window | 请重新测试 | "
                        "服务器列表已更改，测试结果已失效：请重新测试，然后再设置。未作任何更改。 "
                        "| Ok | Ok";
QString refusal(const QString &reason)
{
    return "warning | window | 错误 | DNS服务器 127.0.0.53 能 ping 通，但不回答域名查询：" + reason
        + "。未作任何更改。 | Ok | Ok";
}
const QRegularExpression success("^information \\| window \\| 成功 \\| 重启成功\n网卡 eth0 "
                                 "的DNS服务器已改为 127.0.0.53（域名查询应答 \\d+ 毫秒）。\n"
                                 "无法从 NetworkManager 读取正在使用的DNS服务器。 \\| Ok \\| Ok$");
// The profile is looked up and read before the confirmation: nothing more is called unless the
// server has answered.
const QList<QStringList> lookedUp { Profiles::deviceCall(), Profiles::activeCall(),
                                    Profiles::readCall() };

// A UDP port on `address` that nothing listens on.
quint16 closedPort(const QHostAddress &address)
{
    QUdpSocket socket;
    if (!socket.bind(address))
        return 0;
    return socket.localPort();
}

// The port of `address` that a check asks: the responder's, or one where nothing listens. 0
// where there is none.
quint16 portOf(DnsResponder &responder, const QHostAddress &address, Server kind)
{
    if (kind == Server::Closed)
        return closedPort(address);
    return responder.listen(address) ? responder.port() : 0;
}

// The apply's bench with 127.0.0.53 as its best server, and a name server there.
struct Bench : ApplyBench
{
    explicit Bench(Answer answer, Server kind = Server::Responder)
        : responder(answer)
    {
        installNmcli();
        probe->setFinishedRun(QLatin1String(server), QLatin1String(answered));
        const quint16 port = portOf(responder, QHostAddress(QLatin1String(server)), kind);
        ready = port != 0;
        MainWindowProbe::askLoopbackServers(port);
    }

    DnsResponder responder;
    bool ready = false; // a port on 127.0.0.53 was found
};

// How a check of `address` on `port` ended, and how long it took by the clock.
DnsCheckEnd checked(const QHostAddress &address, quint16 port, qint64 *tookMs = nullptr)
{
    MainWindowProbe::askLoopbackServers(port);
    DnsCheck check(nullptr);
    QSignalSpy finished(&check, &DnsCheck::finished);
    QElapsedTimer clock;
    clock.start();
    check.start(address);
    if (!finished.wait(10000))
        return {};
    if (tookMs)
        *tookMs = clock.elapsed();
    return qvariant_cast<DnsCheckEnd>(finished.at(0).at(0));
}
} // namespace

Q_DECLARE_METATYPE(DnsResponder::Answer)
Q_DECLARE_METATYPE(DnsCheckEnd::Kind)
Q_DECLARE_METATYPE(Server)

void TestServerCheck::initTestCase()
{
    if (!qEnvironmentVariableIsSet("VELTRAND_OWN_LOOPBACK"))
        QSKIP("asks name servers on loopback and serves a list on 127.0.0.1:8080: runs on a "
              "loopback of its own (tests/sessions/in-netns.sh)");
    qRegisterMetaType<DnsCheckEnd>();
    ListServer::serveThisProcess();
}

void TestServerCheck::cleanup()
{
    MainWindowProbe::standInForServerChecks();
}

void TestServerCheck::check_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<Server>("kind");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<Kind>("end");
    QTest::addColumn<int>("rcode");
    QTest::addColumn<int>("queries"); // that the responder received

    const Server responder = Server::Responder;
    QTest::newRow("NOERROR") << server << responder << Answer::NoError << Kind::Answered << 0 << 1;
    QTest::newRow("NXDOMAIN") << server << responder << Answer::NxDomain << Kind::Answered << 3
                              << 1;
    QTest::newRow("REFUSED") << server << responder << Answer::Refused << Kind::Refused << 5 << 1;
    QTest::newRow("SERVFAIL") << server << responder << Answer::ServFail << Kind::Failed << 2 << 1;
    // Asked once more half way through the time limit, then given up.
    QTest::newRow("silence") << server << responder << Answer::Silence << Kind::Silent << -1 << 2;
    QTest::newRow("an answer with another id")
        << server << responder << Answer::WrongId << Kind::Silent << -1 << 2;
    QTest::newRow("port closed") << server << Server::Closed << Answer::Silence << Kind::PortClosed
                                 << -1 << 0;
    QTest::newRow("IPv6") << "::1" << responder << Answer::NoError << Kind::Answered << 0 << 1;
    QTest::newRow("IPv6 port closed")
        << "::1" << Server::Closed << Answer::Silence << Kind::PortClosed << -1 << 0;
}

void TestServerCheck::check()
{
    QFETCH(QString, address);
    QFETCH(Server, kind);
    QFETCH(Answer, answer);
    QFETCH(Kind, end);
    QFETCH(int, rcode);
    QFETCH(int, queries);

    const QHostAddress host(address);
    DnsResponder responder(answer);
    const quint16 port = portOf(responder, host, kind);
    if (port == 0)
        QSKIP(qPrintable("no UDP port on " + address + " here"));

    qint64 tookMs = 0;
    const DnsCheckEnd result = checked(host, port, &tookMs);
    QCOMPARE(result.kind, end);
    QCOMPARE(result.server, address);
    QCOMPARE(result.rcode, rcode);
    QCOMPARE(responder.queries().size(), queries);
    if (end == Kind::Silent) {
        // The whole time limit, waited out: a lower bound, which no busy machine can break.
        QCOMPARE(result.elapsedMs, DnsCheck::timeLimitMs);
        QVERIFY2(tookMs >= DnsCheck::timeLimitMs - 50, qPrintable(QString::number(tookMs)));
    } else {
        QVERIFY(result.elapsedMs >= 1 && result.elapsedMs <= tookMs + 1);
    }
    // The root's name servers, recursion desired: the bytes after the id. A query sent again is
    // the same query.
    for (const QByteArray &query : responder.queries()) {
        QCOMPARE(query.mid(2).toHex(), QByteArray("010000010000000000000000020001"));
        QCOMPARE(query.left(2), responder.queries().constFirst().left(2));
    }
}

void TestServerCheck::realServer_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<Kind>("end");
    QTest::addColumn<int>("rcode");

    // Without servers to forward to, dnsmasq refuses what it cannot answer itself.
    QTest::newRow("dnsmasq without upstream servers") << QStringList() << Kind::Refused << 5;
    QTest::newRow("dnsmasq answering every name itself")
        << QStringList { "--local=/#/" } << Kind::Answered << 3;
    QTest::newRow("dnsmasq authoritative for the root")
        << QStringList { "--auth-zone=.", "--auth-server=ns.test,127.0.0.53",
                         "--auth-soa=1,hostmaster.test" }
        << Kind::Answered << 0;
}

void TestServerCheck::realServer()
{
    QFETCH(QStringList, options);
    QFETCH(Kind, end);
    QFETCH(int, rcode);

    const QString dnsmasq = QStandardPaths::findExecutable("dnsmasq", { "/usr/sbin", "/sbin" });
    if (dnsmasq.isEmpty())
        QSKIP("needs dnsmasq (package dnsmasq-base; scripts/setup.sh installs it)");
    const QHostAddress address { QLatin1String(server) };
    const quint16 port = closedPort(address);
    QVERIFY(port != 0);
    // Nothing of the machine's: no configuration, resolv.conf or hosts file. It stays root, and
    // keeps its group: a namespace of a user's own has no other user, and lets no group be set.
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(
        dnsmasq,
        QStringList { "--keep-in-foreground", "--conf-file=/dev/null", "--no-resolv", "--no-hosts",
                      "--pid-file", "--user=root", "--group=", "--bind-interfaces",
                      "--listen-address=" + address.toString(), "--port=" + QString::number(port) }
            + options);
    QVERIFY(process.waitForStarted());
    // Listening once the port is taken.
    const bool listening = QTest::qWaitFor(
        [&] {
            QUdpSocket taken;
            return process.state() != QProcess::Running || !taken.bind(address, port);
        },
        10000);
    QVERIFY(listening && process.state() == QProcess::Running);

    const DnsCheckEnd result = checked(address, port);
    process.terminate();
    QVERIFY(process.waitForFinished(5000));
    QCOMPARE(result.kind, end);
    QCOMPARE(result.rcode, rcode);
}

void TestServerCheck::applyWritesOnlyAnsweringServers_data()
{
    QTest::addColumn<Server>("kind");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("reason"); // empty: the server is written

    const Server responder = Server::Responder;
    QTest::newRow("NOERROR") << responder << Answer::NoError << QString();
    QTest::newRow("NXDOMAIN") << responder << Answer::NxDomain << QString();
    QTest::newRow("REFUSED") << responder << Answer::Refused << "它拒绝了查询（REFUSED）";
    QTest::newRow("SERVFAIL") << responder << Answer::ServFail << "它回答查询失败（SERVFAIL）";
    QTest::newRow("port closed") << Server::Closed << Answer::Silence
                                 << "它的DNS端口（UDP 53）没有开放";
    QTest::newRow("silence") << responder << Answer::Silence << "它在 2 秒内没有应答";
}

void TestServerCheck::applyWritesOnlyAnsweringServers()
{
    QFETCH(Server, kind);
    QFETCH(Answer, answer);
    QFETCH(QString, reason);

    Bench bench(answer, kind);
    QVERIFY(bench.ready);
    bench.answerer.answerWith(QMessageBox::Yes);
    bench.apply();
    QVERIFY(bench.answerer.waitForBoxes(2));
    QTest::qWait(300);
    QCOMPARE(bench.boxes().size(), 2);
    QCOMPARE(bench.box(0), confirmation);
    if (reason.isEmpty()) {
        QVERIFY2(success.match(bench.box(1)).hasMatch(), qPrintable(bench.box(1)));
        QCOMPARE(
            bench.nmcliCalls(),
            lookedUp
                + QList<QStringList>({ Profiles::modification(server), Profiles::reactivation() }));
        QVERIFY(dnsApplied);
        return;
    }
    QCOMPARE(bench.box(1), refusal(reason));
    QCOMPARE(bench.nmcliCalls(), lookedUp);
    QVERIFY(!dnsApplied);
    QVERIFY(!bench.probe->changeUnderWay());
}

void TestServerCheck::asksTheServerToBeWritten_data()
{
    QTest::addColumn<QStringList>("servers"); // the run's, an IPv6 one the best
    QTest::addColumn<QStringList>("summaries");
    QTest::addColumn<QList<int>>("replies"); // of three

    const QString answered = QLatin1String(ApplyBench::answered);
    QTest::newRow("the IPv4 server in place of an IPv6 one")
        << QStringList { "fd00::99", server } << QStringList { answered, answered }
        << QList<int> { 3, 3 };
    // A server that lost a reply never wins over one that lost none, however fast.
    QTest::newRow("the IPv4 server that lost no reply")
        << QStringList { "fd00::99", "127.0.0.54", server }
        << QStringList { answered, "0.100/0.100/0.100/0.000", answered } << QList<int> { 3, 2, 3 };
}

void TestServerCheck::asksTheServerToBeWritten()
{
    QFETCH(QStringList, servers);
    QFETCH(QStringList, summaries);
    QFETCH(QList<int>, replies);

    // Only 127.0.0.53 answers, and a check of the IPv6 server, outside loopback, fails the test.
    Bench bench(Answer::NoError);
    QVERIFY(bench.ready);
    bench.installNmcli({}, {}, {}, Profiles::listing(),
                       "printf '%s\\n' ipv4.method:auto ipv4.dns:192.0.2.53 "
                       "ipv4.ignore-auto-dns:yes ipv4.dns-priority:0 ipv6.method:disabled "
                       "ipv6.dns: ipv6.ignore-auto-dns:no ipv6.dns-priority:0; exit 0");
    bench.probe->setFinishedRun(servers, summaries, replies);
    bench.answerer.answerWith(QMessageBox::Yes);
    bench.apply();
    QVERIFY(bench.answerer.waitForBoxes(2));
    QTest::qWait(300);
    QCOMPARE(bench.boxes().size(), 2);
    QCOMPARE(bench.box(0),
             "warning | window | 警告 | 网卡 eth0 的网络连接不用 IPv6（ipv6.method disabled），"
             "不能使用 IPv6 服务器 fd00::99。\n改用本次测试中最佳的 IPv4 服务器 "
             "127.0.0.53？将重启网络以生效。\n网卡 eth0 的DNS服务器将改为 "
             "127.0.0.53。\n现在使用：192.0.2.53\n无法保存现在的DNS设置，之后不能恢复它们。 | Yes "
             "No | Yes");
    QVERIFY2(success.match(bench.box(1)).hasMatch(), qPrintable(bench.box(1)));
    QCOMPARE(bench.responder.queries().size(), 1);
    QCOMPARE(
        bench.nmcliCalls(),
        lookedUp
            + QList<QStringList>({ Profiles::modification(server), Profiles::reactivation() }));
}

void TestServerCheck::cancelled_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("reset") << "reset";
    QTest::newRow("list arrives") << "list";
    QTest::newRow("window closed") << "close";
}

void TestServerCheck::cancelled()
{
    QFETCH(QString, action);

    // A server that never answers: the check would wait its whole time limit.
    Bench bench(Answer::Silence);
    QVERIFY(bench.ready);
    ListServer lists;
    QVERIFY(lists.listen());
    lists.enqueue(ListServer::ok("127.0.0.2\n"));
    bench.answerer.answerWith(QMessageBox::Yes);
    bench.apply();
    QVERIFY(QTest::qWaitFor([&] { return bench.responder.queries().size() == 1; }, 10000));
    if (action == "reset")
        bench.probe->resetTest();
    else if (action == "list")
        Controls(*bench.window).update->click();
    else
        bench.closeWindow();

    // Nothing more is asked, nothing is written, and the apply says why where a window is left.
    const QStringList expected
        = action == "close" ? QStringList { confirmation } : QStringList { confirmation, replaced };
    QVERIFY(bench.answerer.waitForBoxes(expected.size()));
    QTest::qWait(DnsCheck::timeLimitMs);
    QCOMPARE(bench.boxes(), expected);
    QCOMPARE(bench.responder.queries().size(), 1);
    QCOMPARE(bench.nmcliCalls(), lookedUp);
    QVERIFY(!dnsApplied);
    if (action == "close")
        return;
    QVERIFY(!bench.probe->changeUnderWay());
    if (action == "list")
        QCOMPARE(rowLines(*bench.window), QStringList { "127.0.0.2|待测试" });
}

void TestServerCheck::refusedWhileChecking_data()
{
    QTest::addColumn<QString>("press");
    QTest::newRow("start") << "start";
    QTest::newRow("apply") << "apply";
    QTest::newRow("undo") << "undo";
}

void TestServerCheck::refusedWhileChecking()
{
    QFETCH(QString, press);

    Bench bench(Answer::Silence);
    QVERIFY(bench.ready);
    bench.fakes.installPing({ "* 1.000/2.000/3.000/0.500" });
    // Every confirmation is answered Yes: a second change that got one would run.
    bench.answerer.answerWith(QMessageBox::Yes);
    bench.answerer.answerWith(QMessageBox::Yes);
    bench.apply();
    QVERIFY(QTest::qWaitFor([&] { return bench.responder.queries().size() == 1; }, 10000));
    QVERIFY(bench.probe->changeUnderWay());
    if (press == "start")
        Controls(*bench.window).start->click();
    else if (press == "apply")
        bench.apply();
    else
        bench.undo();

    // The apply goes on to its own end.
    QVERIFY(bench.answerer.waitForBoxes(3));
    QTest::qWait(300);
    QCOMPARE(bench.boxes(), QStringList({ confirmation, busy, refusal("它在 2 秒内没有应答") }));
    QCOMPARE(bench.nmcliCalls(), lookedUp);
    QCOMPARE(bench.fakes.calls("ping"), QList<QStringList>());
    QVERIFY(!bench.probe->changeUnderWay());
}

void TestServerCheck::asksOnlyLoopback()
{
    // The net under the check's own tests: a check of an address outside loopback sends nothing
    // and fails the test that made it, here in a copy of this program.
    const QHostAddress outside(QStringLiteral("192.0.2.1"));
    if (qEnvironmentVariableIsSet("VELTRAND_TEST_CHILD")) {
        const DnsCheckEnd result = checked(outside, 53);
        QCOMPARE(result.kind, Kind::Unreachable);
        QCOMPARE(result.errorString,
                 "a test asked the DNS check to query 192.0.2.1, which is not a loopback address");
        return;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VELTRAND_TEST_CHILD", "1");
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), { "asksOnlyLoopback" });
    QVERIFY(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    QVERIFY2(output.contains("FAIL!  : TestServerCheck::asksOnlyLoopback() a test asked the DNS "
                             "check to query 192.0.2.1, which is not a loopback address"),
             output.constData());
    QVERIFY2(output.contains("Totals: 2 passed, 1 failed"), output.constData());
}

VELTRAND_TEST_MAIN(TestServerCheck)
#include "tst_servercheck.moc"
