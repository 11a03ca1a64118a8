// SPDX-License-Identifier: GPL-3.0-or-later
// The words a user reads when a step fails: the leading sentence that matches what happened, and
// what the tool said kept under it.
#include "core/failuremessage.h"

#include <QtTest>

// Compares whole texts, so a changed word, line break or punctuation mark in a message fails its
// row. Most rows describe a failure by hand, as the kind of end, a code and the tool's words, and
// no program or server is run. The rows of messages_data() build their Message while the table is
// filled, leaving messages() only the comparison, whereas dnsCheck_data() stores the DnsCheckEnd
// and dnsCheck() builds the message from it. An empty expected text means that there is nothing to
// tell the user.
class TestFailureMessage : public QObject
{
    Q_OBJECT

private slots:
    void messages_data();
    void messages();
    // A server that answers ping but no name query.
    void dnsCheck_data();
    void dnsCheck();
};

namespace {
// What the tool printed goes into `said`, what the system or the bus reported into `errorString`.
// Rows that end with an exit code fill at most the first; rows for a failed start, a crash or a
// bus call fill only the second, and that one then forms the detail line.
StepEnd step(const QString &command, StepEnd::Kind kind, int exitCode, const QString &said,
             const QString &errorString = QString())
{
    StepEnd failure;
    failure.command = command;
    failure.kind = kind;
    failure.exitCode = exitCode;
    failure.errorString = errorString;
    failure.standardError = said;
    // Shown in whole seconds: 120000 ms becomes "120 秒" in the sentence and "120 s" in the detail
    // line.
    failure.timeLimitMs = 120000;
    return failure;
}

// How asking `server` for a name ended, within the program's own time limit.
DnsCheckEnd dnsEnd(const QString &server, DnsCheckEnd::Kind kind, int rcode = -1,
                   const QString &errorString = QString())
{
    // An rcode of -1 means that no reply came to take a code from, as in the silent, closed and
    // unreachable rows.
    DnsCheckEnd end;
    end.server = server;
    end.kind = kind;
    end.rcode = rcode;
    end.timeLimitMs = 2000;
    end.errorString = errorString;
    return end;
}

using Kind = StepEnd::Kind;
const QString mod = QStringLiteral("nmcli con mod");
const QString up = QStringLiteral("nmcli con up");
const QString list = QStringLiteral("nmcli device show");
const QString noPermission = QStringLiteral(
    "没有修改系统网络连接的权限：需要管理员授权，请以管理员身份运行本程序或请管理员设置。");
const QString notRunning
    = QStringLiteral("NetworkManager 没有运行：请先启动 NetworkManager 服务，然后再试。");
const QString missing
    = QStringLiteral("找不到 nmcli：请安装 NetworkManager 的命令行工具 nmcli，然后再试。");
// Several rows pass these words with exit code 1 and expect the sentence about NetworkManager not
// running, whichever command printed them.
const QString noClient = QStringLiteral("Error: Could not create NMClient object: Could not "
                                        "connect: No such file or directory.");
} // namespace

void TestFailureMessage::messages_data()
{
    QTest::addColumn<FailureMessage::Message>("message");
    QTest::addColumn<QString>("expected");

    const QString privileges
        = "Error: Failed to modify connection 'wired': Insufficient privileges";
    QTest::newRow("modification without permission")
        << FailureMessage::forStep(step(mod, Kind::ExitCode, 1, privileges))
        << noPermission + "\nnmcli con mod: exit code 1: " + privileges;
    // Exit code 4 also ends the "profile not activated" row below. The two differ only in the
    // words on standard error, so those must choose the sentence.
    QTest::newRow("reactivation not authorised") << FailureMessage::forStep(
        step(up, Kind::ExitCode, 4, "Error: Not authorized to control networking."))
                                                 << noPermission
            + "\nnmcli con up: exit code 4: Error: Not authorized to control networking.";
    // Same command and exit code as the row for a modification without permission; again only the
    // tool's words tell the two apart.
    QTest::newRow("NetworkManager not running")
        << FailureMessage::forStep(step(mod, Kind::ExitCode, 1, noClient))
        << notRunning + "\nnmcli con mod: exit code 1: " + noClient;
    QTest::newRow("nmcli cannot be started")
        << FailureMessage::forStep(
               step(mod, Kind::FailedToStart, 0, "", "execvp: No such file or directory"))
        << "无法运行 nmcli：请安装 NetworkManager 的命令行工具 nmcli，然后再试。\n"
           "nmcli con mod: execvp: No such file or directory";
    // The tool said nothing here, so the detail line is made from the command and the time limit.
    QTest::newRow("reactivation past its time")
        << FailureMessage::forStep(step(up, Kind::TimedOut, 0, ""))
        << "nmcli con up 在 120 秒内没有完成，已被中止：NetworkManager 没有应答，请稍后再试。\n"
           "nmcli con up: no answer within 120 s";
    QTest::newRow("profile not activated")
        << FailureMessage::forStep(
               step(up, Kind::ExitCode, 4, "Error: Connection activation failed: no carrier"))
        << "无法激活该网络连接：请确认网线已插好或无线网络已连接，然后再试。\n"
           "nmcli con up: exit code 4: Error: Connection activation failed: no carrier";
    // Keeping the profile's DNS settings comes before anything is written.
    QTest::newRow("settings not kept")
        << FailureMessage::forStep(
               step("NetworkManager Update2", Kind::BusCall, 0, "", "Insufficient privileges"))
        << "NetworkManager 没有保存该网络连接现有的DNS设置，连接保持不变。\n"
           "NetworkManager Update2: Insufficient privileges";
    const QString read = QStringLiteral("nmcli con show UUID");
    // A read that fails has changed nothing, and the sentence says so. The same StepEnd passed to
    // forStep() would be about a change, so the caller has to pick the function that fits the
    // step.
    QTest::newRow("profile not read")
        << FailureMessage::forProfileRead(
               step(read, Kind::ExitCode, 10, "Error: unknown connection 'x'."))
        << "无法读取该网络连接的DNS设置，未作任何更改。\n"
           "nmcli con show UUID: exit code 10: Error: unknown connection 'x'.";
    // The known cause wins over the general sentence about reading the profile.
    QTest::newRow("profile not read, NetworkManager gone")
        << FailureMessage::forProfileRead(step(read, Kind::ExitCode, 1, noClient))
        << notRunning + "\nnmcli con show UUID: exit code 1: " + noClient;
    QTest::newRow("profile read past its time")
        << FailureMessage::forProfileRead(step(read, Kind::TimedOut, 0, ""))
        << "nmcli con show UUID 在 120 秒内没有完成，已被中止：NetworkManager "
           "没有应答，请稍后再试。\nnmcli con show UUID: no answer within 120 s";
    // Words that match no known cause fall back to the general sentence for a modification, with
    // the exit code kept beneath it.
    QTest::newRow("modification refused")
        << FailureMessage::forStep(step(mod, Kind::ExitCode, 2, "Error: invalid IP address."))
        << "NetworkManager 没有接受对该网络连接的修改，连接保持不变。\n"
           "nmcli con mod: exit code 2: Error: invalid IP address.";
    // After a crash it is uncertain whether the change was made, so the sentence says only that
    // the connection may be unchanged, unlike the refusal above.
    QTest::newRow("modification crashed")
        << FailureMessage::forStep(step(mod, Kind::Crashed, 0, "", "Process crashed"))
        << "nmcli 意外终止，网络连接可能没有改变，请再试一次。\nnmcli con mod: Process crashed";

    // Even with exit code 1, a listing that printed nothing gives an empty text.
    QTest::newRow("listing said nothing")
        << FailureMessage::forLookup(step(list, Kind::ExitCode, 1, "")) << QString();
    // Bash runs the listing, so a missing nmcli shows up as bash's complaint and an exit code, not
    // as a failed start. Detail lines of a listing carry no command and exit code in front, unlike
    // those of forStep().
    QTest::newRow("listing without nmcli") << FailureMessage::forLookup(
        step(list, Kind::ExitCode, 1, "bash: line 1: nmcli: command not found"))
                                           << missing + "\nbash: line 1: nmcli: command not found";
    QTest::newRow("listing without NetworkManager")
        << FailureMessage::forLookup(step(list, Kind::ExitCode, 1, noClient))
        << notRunning + "\n" + noClient;
    QTest::newRow("listing with another complaint")
        << FailureMessage::forLookup(step(list, Kind::ExitCode, 1, "Error: something else"))
        << "nmcli 无法查询网卡的网络连接。\nError: something else";
    // What fails to start here is the shell itself, so the advice is about bash and not nmcli.
    QTest::newRow("listing whose shell cannot start")
        << FailureMessage::forLookup(
               step(list, Kind::FailedToStart, 0, "", "execvp: No such file or directory"))
        << "无法运行 /bin/bash，查不到网卡的网络连接：请确认系统装有 bash，然后再试。\n"
           "execvp: No such file or directory";
    // nmcli listed the profiles and warned besides: no profile of the device is all there is.
    QTest::newRow("listing that worked, with a warning")
        << FailureMessage::forLookup(step(list, Kind::ExitCode, 0,
                                          "Warning: nmcli (1.42.4) and NetworkManager (1.44.2) "
                                          "versions don't match. Restarting NetworkManager is "
                                          "advised."))
        << QString();
    QTest::newRow("listing past its time")
        << FailureMessage::forLookup(step(list, Kind::TimedOut, 0, ""))
        << "nmcli device show 在 120 秒内没有完成，已被中止：NetworkManager "
           "没有应答，请稍后再试。\nnmcli device show: no answer within 120 s";

    QTest::newRow("ping missing")
        << FailureMessage::forPingStart("execvp: No such file or directory")
        << "无法运行 ping：请安装 ping 程序（软件包 iputils-ping），然后再试。\n"
           "execvp: No such file or directory";

    // Status 0 means that no HTTP answer arrived, which leaves Qt's error to choose the sentence.
    QTest::newRow("list connection refused")
        << FailureMessage::forDownload(QNetworkReply::ConnectionRefusedError, "Connection refused",
                                       0)
        << "列表服务器拒绝了连接：列表服务可能没有运行，请稍后再试或联系管理员。\n"
           "Connection refused";
    QTest::newRow("list host not found")
        << FailureMessage::forDownload(QNetworkReply::HostNotFoundError,
                                       "Host list.invalid not found", 0)
        << "找不到列表服务器：请检查网络连接和列表服务器的名称。\nHost list.invalid not found";
    // The status decides, whatever error Qt gives with it.
    QTest::newRow("list HTTP status")
        << FailureMessage::forDownload(QNetworkReply::ContentNotFoundError, "Not Found", 404)
        << "列表服务器回答 HTTP 状态 404：服务器上没有可用的列表，请联系列表服务器的管理员。\n"
           "Not Found";
    // A captive portal's answer; Qt sees no error in it and has only "Unknown error" to say.
    QTest::newRow("list redirected")
        << FailureMessage::forDownload(QNetworkReply::NoError, "Unknown error", 302)
        << "列表服务器没有送来列表，而是把请求转到了别处（HTTP 状态 "
           "302）：所用的网络可能要求先登录，请先在浏览器中打开一个网页并登录，然后再试。";
    // Only the 302 row gets the advice to log in; 101 gets the general sentence with its number.
    // Qt's "Unknown error" is dropped, whereas "Not Found" in the 404 row is kept.
    QTest::newRow("list status without an error of Qt's")
        << FailureMessage::forDownload(QNetworkReply::NoError, "Unknown error", 101)
        << "列表服务器回答 HTTP 状态 101：服务器上没有可用的列表，请联系列表服务器的管理员。";
    // A status of 200 explains no failure, so here the error decides: the connection broke
    // although the server had answered well.
    QTest::newRow("list other error")
        << FailureMessage::forDownload(QNetworkReply::RemoteHostClosedError, "Connection closed",
                                       200)
        << "无法下载服务器列表：请检查网络连接，然后再试。\nConnection closed";
    // The fraction is kept: 1500 ms reads as 1.5 seconds, not 1 or 2.
    QTest::newRow("list past its time") << FailureMessage::forListTimedOut(1500)
                                        << "列表服务器在 1.5 秒内没有送完列表：请稍后再试。";
    QTest::newRow("list too large") << FailureMessage::forListTooLarge()
                                    << "列表大于 1 MiB，不是服务器列表：请联系列表服务器的管理员。";

    // Ends in a line feed, so that each row can append the quoted line directly.
    const QString notAList = "列表服务器的回答不是服务器列表：其中没有一行是 IPv4 或 IPv6 "
                             "地址，请联系列表服务器的管理员。\n";
    QTest::newRow("list is a web page") << FailureMessage::forListNotAList("<!DOCTYPE html>")
                                        << notAList + "略去的第一行：“<!DOCTYPE html>”";
    // The first number counts the servers loaded, the second the lines left out; only the first of
    // those lines is quoted.
    QTest::newRow("list with lines left out")
        << FailureMessage::forListLinesLeftOut(3, 2, "dns.example")
        << "已载入 3 个服务器。列表中有 2 行不是 IPv4 或 IPv6 "
           "地址，已略去：请联系列表服务器的管理员。\n略去的第一行：“dns.example”";
    // The line is shown as text, never as a pattern of its own.
    QTest::newRow("line with placeholders") << FailureMessage::forListLinesLeftOut(1, 1, "%1 %2")
                                            << "已载入 1 个服务器。列表中有 1 行不是 IPv4 或 IPv6 "
                                               "地址，已略去：请联系列表服务器的管理员。\n"
                                               "略去的第一行：“%1 %2”";
    // Controls, direction overrides and separators would move or break the box's text.
    QTest::newRow("line with controls")
        << FailureMessage::forListNotAList(QString::fromUtf8("a\tb\rc\x7f\u202Edef\u2028g"))
        << notAList + QString::fromUtf8("略去的第一行：“a\uFFFDb\uFFFDc\uFFFD\uFFFDdef\uFFFDg”");
    // 204800 characters are cut to 60 and an ellipsis. The limit counts UTF-16 units: in the next
    // row 59 letters and the first half of a pair would make 60, so the cut falls after 59.
    QTest::newRow("long line") << FailureMessage::forListNotAList(QString(200 * 1024, '7'))
                               << notAList + "略去的第一行：“" + QString(60, '7') + "…”";
    // Cut before a character outside the BMP rather than through it.
    QTest::newRow("long line, cut at a pair")
        << FailureMessage::forListNotAList(QString(59, 'x') + QString::fromUtf8("😀😀"))
        << notAList + "略去的第一行：“" + QString(59, 'x') + "…”";
}

void TestFailureMessage::dnsCheck_data()
{
    QTest::addColumn<DnsCheckEnd>("end");
    QTest::addColumn<QString>("expected");

    using Dns = DnsCheckEnd::Kind;
    // %1 is the server and %2 the reason. Both go in through one arg() call, which replaces them
    // in a single pass, so a percent sign in either is not taken for a placeholder.
    const QString answersPing = "DNS服务器 %1 能 ping 通，但不回答域名查询：%2。未作任何更改。";
    QTest::newRow("silent") << dnsEnd("192.0.2.1", Dns::Silent)
                            << answersPing.arg("192.0.2.1", "它在 2 秒内没有应答");
    QTest::newRow("refused") << dnsEnd("192.0.2.1", Dns::Refused, 5)
                             << answersPing.arg("192.0.2.1", "它拒绝了查询（REFUSED）");
    QTest::newRow("SERVFAIL") << dnsEnd("2001:db8::53", Dns::Failed, 2)
                              << answersPing.arg("2001:db8::53", "它回答查询失败（SERVFAIL）");
    // Codes 5 and 2 have names, REFUSED and SERVFAIL, which the rows above show. Code 12 has none,
    // so the number itself appears.
    QTest::newRow("an unassigned code")
        << dnsEnd("192.0.2.1", Dns::Failed, 12)
        << answersPing.arg("192.0.2.1", "它回答查询失败（RCODE 12）");
    // The system's "Connection refused" is left out because the sentence already names the closed
    // port; the unreachable row below quotes its error, which is the only clue to the cause.
    QTest::newRow("port closed") << dnsEnd("192.0.2.1", Dns::PortClosed, -1, "Connection refused")
                                 << answersPing.arg("192.0.2.1", "它的DNS端口（UDP 53）没有开放");
    QTest::newRow("unreachable") << dnsEnd("192.0.2.1", Dns::Unreachable, -1, "Network unreachable")
                                 << answersPing.arg("192.0.2.1",
                                                    "查询发不到它那里（Network unreachable）");
    // A server that answered is no failure, so the text is empty.
    QTest::newRow("answered") << dnsEnd("192.0.2.1", Dns::Answered, 0) << QString();
}

void TestFailureMessage::dnsCheck()
{
    QFETCH(DnsCheckEnd, end);
    QFETCH(QString, expected);
    QCOMPARE(FailureMessage::forDnsCheck(end).text(), expected);
}

void TestFailureMessage::messages()
{
    QFETCH(FailureMessage::Message, message);
    QFETCH(QString, expected);
    QCOMPARE(message.text(), expected);
}

QTEST_APPLESS_MAIN(TestFailureMessage)
#include "tst_failuremessage.moc"
