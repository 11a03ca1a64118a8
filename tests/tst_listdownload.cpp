// SPDX-License-Identifier: GPL-3.0-or-later
// The server list download against a list server of the test's own on 127.0.0.1:8080.
#include "testmain.h"

#include "controls.h"
#include "debugcapture.h"
#include "fakeprograms.h"
#include "listbench.h"
#include "listserver.h"
#include "mainwindowprobe.h"
#include "messageboxanswerer.h"
#include "testruns.h"

#include <QElapsedTimer>
#include <QNetworkReply>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTextDocument>

// Drives the window's update button against a local list server and checks what a download does to
// the rows, the progress bar, the debug output and the message boxes. A test either queues an
// answer before the request comes, or lets the request hang and answers it later, which lets a
// download overlap a test run at a chosen moment. Fake ping programs give those runs known
// results. Each test builds its own server and window, and a shortened download time limit is
// shared state that has to be put back between tests.
class TestListDownload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void clickSendsOneRequest();
    // Qt Test pairs a slot with its _data slot by name, and runs the test once for each row, so
    // the two must be renamed together.
    void replacesList_data();
    void replacesList();
    void refusesFailedDownload_data();
    void refusesFailedDownload();
    void pressDuringRunIsIgnored();
    void downloadOutlivesRunEnd_data();
    void downloadOutlivesRunEnd();
    void lastArrivalWins();
    void listArrivingDuringRunEndsIt();
    void refusedAnswerDuringRunLeavesIt_data();
    void refusedAnswerDuringRunLeavesIt();
    void listEndingRunLeavesOtherDownloads();
    void runOverDownloadedList();
};

namespace {
// Filled while the file's globals are initialised, so builtInServers() must not need an
// application object or another file's globals.
const QStringList builtIn = builtInServers();

// The downloads of the window still under way or not yet released.
QList<QNetworkReply *> replies(const MainWindow &window)
{
    // The search goes through all levels of children, so it also finds a reply whose parent is a
    // network manager inside the window.
    return window.findChildren<QNetworkReply *>();
}

// Unlike replies(), this counts the downloads started: each accepted press adds one manager, and
// it is still there after its reply has gone. An ignored press adds none.
QList<QNetworkAccessManager *> managers(const MainWindow &window)
{
    return window.findChildren<QNetworkAccessManager *>();
}

// qDebug prints a QStringList as ("a", "b"), so a leading bracket picks out the lines that show a
// taken list and drops others such as replyFinished.
QStringList listLines(const DebugCapture &debug)
{
    return debug.lines().filter(QRegularExpression(QStringLiteral("^\\(")));
}

// Gives raw bytes, for answerHanging() or for a piece of an answer; the length passed to the head
// is that of the body, so the download can end as a complete one.
QByteArray okAnswer(const QByteArray &body)
{
    return ListServer::head("200 OK", body.size()) + body;
}
} // namespace

void TestListDownload::initTestCase()
{
    ListServer::serveThisProcess();
}

// Qt Test calls this after each test function and each data row, also when a check failed and
// returned early, so a shortened limit cannot leak into the next row.
void TestListDownload::cleanup()
{
    MainWindowProbe::restoreTimeLimits();
}

void TestListDownload::clickSendsOneRequest()
{
    ListServer server; // answers nothing: both requests are still pending when the window goes
    QVERIFY(server.listen());
    // Locals go in reverse order: the window, declared after the server, is destroyed first, with
    // its two requests unanswered and the server still there.
    MainWindow window;
    const Controls controls(window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A real mouse click needs the button to be on screen, and the update button is on the page
    // behind this one. The other tests call click(), which works without a shown window.
    QTest::mouseClick(controls.next, Qt::LeftButton);

    QTest::mouseClick(controls.update, Qt::LeftButton);
    // The manager exists as soon as the click returns, so this needs no waiting; the request has
    // to cross the socket and is waited for.
    QCOMPARE(managers(window).size(), 1);
    QTRY_COMPARE(server.requests().size(), 1);
    const QByteArray head = server.requests().first();
    QVERIFY2(head.startsWith("GET /DNSList HTTP/1.1\r\n"), head.constData());
    QVERIFY2(head.contains("\r\nHost: 127.0.0.1:8080\r\n"), head.constData());

    // A second press while the first download is pending is not ignored: it starts a download of
    // its own.
    QTest::mouseClick(controls.update, Qt::LeftButton);
    QCOMPARE(managers(window).size(), 2);
    QTRY_COMPARE(server.requests().size(), 2);
    // Leaves time for a surplus request to arrive; without the pause the count would be checked
    // too early to see one.
    QTest::qWait(200);
    QCOMPARE(server.requests().size(), 2);
    QCOMPARE(rowLines(window), untestedLines(builtIn));
}

// Each row gives a body in pieces, the addresses expected from it in order of first appearance,
// and the same list as qDebug prints it.
void TestListDownload::replacesList_data()
{
    QTest::addColumn<QByteArrayList>("pieces");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("debugLine");
    QTest::addColumn<QString>("box"); // once the list is taken; empty: none

    QTest::newRow("repeats and empty lines")
        << QByteArrayList { "223.5.5.5\n223.6.6.6\n223.5.5.5\n\n" }
        << QStringList { "223.5.5.5", "223.6.6.6" } << R"(("223.5.5.5", "223.6.6.6"))" << QString();
    QTest::newRow("Windows line ends")
        << QByteArrayList { "223.5.5.5\r\n223.6.6.6\r\n\r\n" }
        << QStringList { "223.5.5.5", "223.6.6.6" } << R"(("223.5.5.5", "223.6.6.6"))" << QString();
    QTest::newRow("indented, one server once")
        << QByteArrayList { " 223.5.5.5\n223.5.5.5\n\t223.6.6.6 \n" }
        << QStringList { "223.5.5.5", "223.6.6.6" } << R"(("223.5.5.5", "223.6.6.6"))" << QString();
    // The length is given because the constructor would otherwise stop at the NUL: 10 + 1 + 10 =
    // 21 bytes. The literal is split because "\0223" in one piece would be read as the octal
    // escape \022 followed by a 3.
    QTest::newRow("NUL ends the list")
        << QByteArrayList { QByteArray("223.5.5.5\n\0"
                                       "223.6.6.6\n",
                                       21) }
        << QStringList { "223.5.5.5" } << R"(("223.5.5.5"))" << QString();
    // Each piece ends in the middle of an address; only the whole body gives the list.
    QTest::newRow("in pieces with pauses")
        << QByteArrayList { "223.5.5.5\n22", "3.6.6.6\n114.1", "14.114.114\n" }
        << QStringList { "223.5.5.5", "223.6.6.6", "114.114.114.114" }
        << R"(("223.5.5.5", "223.6.6.6", "114.114.114.114"))" << QString();
    // A comment may fill a line or follow an address after a blank. Such lines are not counted as
    // left out, so no box is expected.
    QTest::newRow("comments")
        << QByteArrayList { "# 公司DNS列表 2026-01\n; backup\n119.29.29.29 # DNSPod\n223.5.5.5\n" }
        << QStringList { "119.29.29.29", "223.5.5.5" } << R"(("119.29.29.29", "223.5.5.5"))"
        << QString();
    QTest::newRow("lines that are no address")
        << QByteArrayList { "223.5.5.5\ndns.example\n1.1.1.1;rm -rf /\n223.6.6.6\n127.1\n" }
        << QStringList { "223.5.5.5", "223.6.6.6" } << R"(("223.5.5.5", "223.6.6.6"))"
        << "警告 | 已载入 2 个服务器。列表中有 3 行不是 IPv4 或 IPv6 "
           "地址，已略去：请联系列表服务器的管理员。\n略去的第一行：“dns.example”";
}

void TestListDownload::replacesList()
{
    QFETCH(QByteArrayList, pieces);
    QFETCH(QStringList, entries);
    QFETCH(QString, debugLine);
    QFETCH(QString, box);

    ListServer server;
    QVERIFY(server.listen());
    ListServer::Answer answer;
    // The head goes out at once and announces the length of all pieces together, so the download
    // is complete only after the last piece, each sent after a pause of 200 ms.
    answer.pieces << ListServer::Piece { 0, ListServer::head("200 OK", pieces.join().size()) };
    for (const QByteArray &piece : qAsConst(pieces))
        answer.pieces << ListServer::Piece { 200, piece };
    server.enqueue(answer);

    MainWindow window;
    const Controls controls(window);
    DebugCapture debug;
    MessageBoxAnswerer boxes;
    // Any value but 0 will do: it shows that the 0 checked later comes from the new list and not
    // from the start.
    controls.progress->setValue(7);

    controls.update->click();
    QTRY_COMPARE(rowAddresses(window), entries);
    QCOMPARE(controls.progress->value(), 0);
    // The bar has three steps for each server, so two entries give a maximum of 6.
    QCOMPARE(controls.progress->maximum(), entries.size() * 3);
    QCOMPARE(rowLines(window), untestedLines(entries));
    QVERIFY(!MainWindowProbe(window).testing());
    QCOMPARE(listLines(debug), QStringList { debugLine });
    QCOMPARE(debug.lines().count(QStringLiteral("replyFinished")), 1);
    // The reply may outlive the change of the rows for a moment, so its release is waited for.
    QTRY_VERIFY(replies(window).isEmpty());
    if (!box.isEmpty()) {
        QVERIFY(boxes.waitForBoxes(1));
        QCOMPARE(boxes.seen().first().parent.data(), &window);
        QCOMPARE(boxes.seen().first().icon, QMessageBox::Warning);
        QCOMPARE(boxes.seen().first().title + " | " + boxes.seen().first().text, box);
        QVERIFY(!Qt::mightBeRichText(boxes.seen().first().text));
    }
    // A box that should not come, or a second one, gets time to appear before the boxes are
    // counted.
    QTest::qWait(50);
    QCOMPARE(boxes.seen().size(), box.isEmpty() ? 0 : 1);
    // The box is only told: the list stays.
    QCOMPARE(rowAddresses(window), entries);
}

// A reason that ends in a line break is only the start of the text, with Qt's own words to follow;
// any other reason is the whole text before the address line.
void TestListDownload::refusesFailedDownload_data()
{
    QTest::addColumn<bool>("listening");
    QTest::addColumn<QByteArrayList>("pieces"); // the first at once, the others after `pauseMs`
    QTest::addColumn<int>("pauseMs");
    QTest::addColumn<bool>("hang"); // the connection stays open after the last piece
    QTest::addColumn<QString>("reason");
    // Only the row that waits the time limit out shortens it; the others keep the program's own,
    // so that their answer comes first on any machine, however busy.
    QTest::addColumn<int>("timeLimitMs"); // -1: the program's own

    const QByteArray list = "127.0.0.1\n";
    // The line has 10 bytes, so 209715 repeats make 2097150 bytes, almost 2 MiB and well over the
    // 1 MiB allowed.
    const QByteArray big = list.repeated(2 * 1024 * 1024 / list.size());
    QByteArrayList stream { ListServer::head("200 OK", -1) };
    // Each piece has 26214 lines, or 262140 bytes. Four make 1048560, 16 bytes short of 1 MiB, so
    // the fifth is the one that passes the limit.
    for (int i = 0; i < 5; ++i)
        stream << list.repeated(256 * 1024 / list.size());

    const QString otherError = "无法下载服务器列表：请检查网络连接，然后再试。当前列表保持不变。\n";
    const QString tooLarge
        = "列表大于 1 MiB，不是服务器列表：请联系列表服务器的管理员。当前列表保持不变。";
    // The body would be a valid list, so the refusal can come only from the status.
    QTest::newRow("404 with a body")
        << true << QByteArrayList { ListServer::head("404 Not Found", list.size()) + list } << 0
        << false
        << "列表服务器回答 HTTP 状态 "
           "404：服务器上没有可用的列表，请联系列表服务器的管理员。当前列表保持不变。\nError "
           "transferring http://127.0.0.1:8080/DNSList - server replied: Not Found"
        << -1;
    // The size of 19 is needed because the data has NUL bytes, at the first of which a plain
    // literal would end.
    QTest::newRow("not HTTP") << true
                              << QByteArrayList { QByteArray(
                                     "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe\n", 19) }
                              << 0 << false << otherError << -1;
    QTest::newRow("nothing listening") << false << QByteArrayList() << 0 << false
                                       << "列表服务器拒绝了连接：列表服务可能没有运行，请稍后再试或"
                                          "联系管理员。当前列表保持不变。\nConnection refused"
                                       << -1;
    // The head promises 100 bytes and 12 arrive. The first line is a whole address, yet a body cut
    // short must not be taken in part.
    QTest::newRow("closed in the middle")
        << true << QByteArrayList { ListServer::head("200 OK", 100) + "127.0.0.1\n12" } << 0
        << false << otherError << -1;
    // The 2 seconds in the text follow from the 2000 ms in this row; change them together.
    QTest::newRow("no answer") << true << QByteArrayList() << 0 << true
                               << "列表服务器在 2 秒内没有送完列表：请稍后再试。当前列表保持不变。"
                               << 2000;
    QTest::newRow("too large, declared")
        << true << QByteArrayList { ListServer::head("200 OK", big.size()) + big } << 0 << false
        << tooLarge << -1;
    // A little over 1 MiB, then the server goes silent with the body unfinished: only a refusal
    // while the body arrives ends it before the time limit, never one that waits for its end.
    QTest::newRow("too large, streamed") << true << stream << 20 << true << tooLarge << -1;
    // The whole of it in one write, without a length, as a plain server sends a file.
    QTest::newRow("too large, at once")
        << true << QByteArrayList { ListServer::head("200 OK", -1) + big } << 0 << false << tooLarge
        << -1;
    QTest::newRow("no entry")
        << true << QByteArrayList { okAnswer("\n\n\n") } << 0 << false
        << "列表中没有服务器地址：请联系列表服务器的管理员。当前列表保持不变。" << -1;
    QTest::newRow("blanks and Windows line ends only")
        << true << QByteArrayList { okAnswer(" \r\n\t\r\n\r\n") } << 0 << false
        << "列表中没有服务器地址：请联系列表服务器的管理员。当前列表保持不变。" << -1;
    // A captive portal sends every request to its login page; the window does not follow.
    QTest::newRow("redirect")
        << true
        << QByteArrayList { "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:8080/login\r\n"
                            "Content-Length: 0\r\n\r\n" }
        << 0 << false
        << "列表服务器没有送来列表，而是把请求转到了别处（HTTP 状态 "
           "302）：所用的网络可能要求先登录，请先在浏览器中打开一个网页并登录，然后再试。当前列表保"
           "持不"
           "变。"
        << -1;
    // What a captive portal answers for any address.
    const QByteArray page = "<!DOCTYPE html>\n<html>\n<head><title>Wi-Fi</title></head>\n"
                            "<body><a href=\"/login\">Log in</a></body>\n</html>\n";
    // The quoted first line contains a tag, which makes this the row where the box could turn into
    // rich text.
    QTest::newRow("a web page") << true
                                << QByteArrayList { "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n"
                                                    "Content-Length: "
                                                    + QByteArray::number(page.size()) + "\r\n\r\n"
                                                    + page }
                                << 0 << false
                                << "列表服务器的回答不是服务器列表：其中没有一行是 IPv4 或 IPv6 "
                                   "地址，请联系列表服务器的管理员。当前列表保持不变。\n"
                                   "略去的第一行：“<!DOCTYPE html>”"
                                << -1;
}

void TestListDownload::refusesFailedDownload()
{
    QFETCH(bool, listening);
    QFETCH(QByteArrayList, pieces);
    QFETCH(int, pauseMs);
    QFETCH(bool, hang);
    QFETCH(QString, reason);
    QFETCH(int, timeLimitMs);

    // Has to come before the click, so that the download starts with the short limit.
    if (timeLimitMs >= 0)
        MainWindowProbe::setListTimeLimit(timeLimitMs);
    ListServer server;
    if (listening)
        QVERIFY(server.listen());
    ListServer::Answer answer { {}, hang };
    for (const QByteArray &piece : qAsConst(pieces))
        answer.pieces << ListServer::Piece { answer.pieces.isEmpty() ? 0 : pauseMs, piece };
    // The same for every request: Qt sends a request again when it cannot read the answer.
    for (int i = 0; i < 8; ++i)
        server.enqueue(answer);

    MainWindow window;
    const Controls controls(window);
    DebugCapture debug;
    MessageBoxAnswerer boxes;
    controls.progress->setValue(7);
    // Keeps the row objects themselves, so that the later comparison also notices a list rebuilt
    // with the same addresses.
    const auto items = rowsOf(window);

    QElapsedTimer clock;
    clock.start();
    controls.update->click();
    // Longer than any time limit: a download that is waited out shows which box it gets.
    QVERIFY(boxes.waitForBoxes(1, ListReplyGuard::defaultTimeLimitMs + 5000));
    // Read as soon as the box is there, so that the checks below do not add to the time.
    const qint64 elapsed = clock.elapsed();

    const MessageBoxAnswerer::Seen box = boxes.seen().first();
    QCOMPARE(box.parent.data(), &window);
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.title, QStringLiteral("错误"));
    // The sentence, that nothing changed, Qt's own words where it has some, and last the address
    // tried, which an administrator needs.
    const QString tried = QStringLiteral("\n列表地址：http://127.0.0.1:8080/DNSList");
    QVERIFY2(box.text.endsWith(tried), qPrintable(box.text));
    const QString text = box.text.chopped(tried.size());
    QVERIFY2(text.startsWith(reason), qPrintable(box.text));
    // With a line break at its end the reason must be followed by something; without one the text
    // must match exactly.
    QVERIFY2(reason.endsWith('\n') ? text.size() > reason.size() : text == reason,
             qPrintable(box.text));
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // A line of the answer never turns the box into rich text.
    QVERIFY(!Qt::mightBeRichText(box.text));

    QCOMPARE(rowsOf(window), items);
    QCOMPARE(rowLines(window), untestedLines(builtIn));
    QCOMPARE(controls.progress->value(), 7);
    // Five built-in servers with three steps each: the maximum was not touched either.
    QCOMPARE(controls.progress->maximum(), 15);
    QVERIFY(listLines(debug).isEmpty());
    QCOMPARE(debug.lines().count(QStringLiteral("replyFinished")), 1);
    QTRY_VERIFY(replies(window).isEmpty());
    // The list is asked for where it is, and nowhere else.
    for (const QByteArray &head : server.requests())
        QVERIFY2(head.startsWith("GET /DNSList HTTP/1.1\r\n"), head.constData());

    // For the limit of 2000 ms the box must come from 1800 ms on and before 6000 ms: not well
    // before the limit, with room for a slow machine after it.
    if (timeLimitMs >= 0)
        QVERIFY2(elapsed >= timeLimitMs - 200 && elapsed < timeLimitMs + 4000,
                 qPrintable(QString::number(elapsed)));
    QTest::qWait(50);
    QCOMPARE(boxes.seen().size(), 1);
}

void TestListDownload::pressDuringRunIsIgnored()
{
    FakePrograms fakes;
    fakes.installPing({}, 1);
    ListBench bench({ "127.0.0.9" });
    QVERIFY(bench.listening);
    // Should the press send a request after all, this answer would replace the row and the last
    // check would fail.
    bench.server.enqueue(ListServer::ok("127.0.0.2\n"));

    bench.controls.start->click();
    QVERIFY(bench.probe.testing());
    bench.controls.update->click();
    // Checked straight after the click, as an accepted press would have made its manager by then.
    QVERIFY(managers(bench.window).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!bench.probe.testing(), 10000);
    QCOMPARE(bench.server.requests().size(), 0);
    QCOMPARE(rowAddresses(bench.window), QStringList { "127.0.0.9" });
}

void TestListDownload::downloadOutlivesRunEnd_data()
{
    QTest::addColumn<QByteArray>("answer"); // empty: none, the download runs out of time
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("box"); // the start of its text; empty: none

    QTest::newRow("a list") << okAnswer("127.0.0.2\n127.0.0.3\n")
                            << QStringList { "127.0.0.2", "127.0.0.3" } << QString();
    QTest::newRow("no answer") << QByteArray() << builtIn
                               << "列表服务器在 2 秒内没有送完列表：请稍后再试。当前列表保持不变。";
    QTest::newRow("an error status") << ListServer::head("503 Service Unavailable", 0) << builtIn
                                     << "列表服务器回答 HTTP 状态 503：";
}

// A test run that ends while a list is on its way leaves the download alone: the list is taken
// as any list is, or its failure is told.
void TestListDownload::downloadOutlivesRunEnd()
{
    QFETCH(QByteArray, answer);
    QFETCH(QStringList, entries);
    QFETCH(QString, box);

    // Holds for all three rows, so the five fake pings must be done well within 2 seconds for the
    // answers sent after the run to come before the limit.
    MainWindowProbe::setListTimeLimit(2000);
    FakePrograms fakes;
    fakes.installPing({ QStringLiteral("223.5.5.5 1.0/2.0/3.0/0.5") });
    ListServer server;
    QVERIFY(server.listen());
    MainWindow window;
    const Controls controls(window);
    DebugCapture debug;
    MessageBoxAnswerer boxes;

    controls.update->click();
    // The request must have reached the server before the run starts, as a press during a run is
    // ignored and answerHanging() needs a request to answer.
    QTRY_COMPARE(server.requests().size(), 1);
    QVERIFY(runToEnd(window, 10000));
    QCOMPARE(fakes.calls(QStringLiteral("ping")).size(), 5);
    QCOMPARE(rowAddresses(window), builtIn);

    // With no answer the request is left hanging, and the time limit ends the download.
    if (!answer.isEmpty())
        server.answerHanging(answer);
    if (box.isEmpty()) {
        QTRY_COMPARE(rowAddresses(window), entries);
        QCOMPARE(rowLines(window), untestedLines(entries));
        QCOMPARE(controls.progress->value(), 0);
        QCOMPARE(controls.progress->maximum(), entries.size() * 3);
    } else {
        QVERIFY(boxes.waitForBoxes(1));
        QCOMPARE(boxes.seen().first().title, QStringLiteral("错误"));
        QVERIFY2(boxes.seen().first().text.startsWith(box), qPrintable(boxes.seen().first().text));
        // The run's results stay as they were.
        QCOMPARE(rowAddresses(window), entries);
        QCOMPARE(bestAddress(window), QStringLiteral("223.5.5.5"));
    }
    QTRY_COMPARE(debug.lines().count(QStringLiteral("replyFinished")), 1);
    QTRY_VERIFY(replies(window).isEmpty());
    QTest::qWait(50);
    QCOMPARE(boxes.seen().size(), box.isEmpty() ? 0 : 1);
}

void TestListDownload::lastArrivalWins()
{
    ListServer server;
    QVERIFY(server.listen());
    MainWindow window;
    const Controls controls(window);
    DebugCapture debug;

    controls.update->click();
    // The first request must be in before an answer is queued, or it would take the answer meant
    // for the second.
    QTRY_COMPARE(server.requests().size(), 1);
    server.enqueue(ListServer::ok("127.0.0.22\n"));
    controls.update->click();
    QTRY_COMPARE(rowAddresses(window), QStringList { "127.0.0.22" });

    server.answerHanging(okAnswer("127.0.0.21\n127.0.0.23\n"));
    // The older request is answered last and its list still wins: what counts is the order of
    // arrival, not of the presses. The round brackets keep the commas inside one macro argument.
    QTRY_COMPARE(rowAddresses(window), QStringList({ "127.0.0.21", "127.0.0.23" }));
    QCOMPARE(rowLines(window), untestedLines({ "127.0.0.21", "127.0.0.23" }));
    QCOMPARE(listLines(debug),
             QStringList({ R"(("127.0.0.22"))", R"(("127.0.0.21", "127.0.0.23"))" }));
    QCOMPARE(debug.lines().count(QStringLiteral("replyFinished")), 2);
    QCOMPARE(managers(window).size(), 2);
}

void TestListDownload::listArrivingDuringRunEndsIt()
{
    FakePrograms fakes;
    fakes.installPing({}, 3);
    ListBench bench({ "127.0.0.9" });
    QVERIFY(bench.listening);

    bench.controls.update->click();
    // The download is started first, because the button does nothing once the run is on.
    QTRY_COMPARE(bench.server.requests().size(), 1);
    bench.controls.start->click();
    QVERIFY(bench.probe.testing());
    // Waits until the ping has really started, so that the list arrives in the middle of the run
    // and there is a process to end.
    QTRY_COMPARE(fakes.events().size(), 1); // the ping is running
    bench.server.answerHanging(okAnswer("127.0.0.31\n127.0.0.32\n"));
    const QStringList entries { "127.0.0.31", "127.0.0.32" };
    QTRY_COMPARE(rowAddresses(bench.window), entries);
    QVERIFY(!bench.probe.testing());
    // The ended run's ping is gone with it.
    QCOMPARE(bench.window.findChildren<QProcess *>(), QList<QProcess *>());
    QCOMPARE(bench.controls.progress->value(), 0);
    QCOMPARE(bench.controls.progress->maximum(), 6);

    // The next run goes over the new list once: nothing of the ended run drives it.
    fakes.installPing({});
    QSignalSpy pinged(&bench.window, &MainWindow::pingFinished);
    bench.controls.start->click();
    QTRY_VERIFY_WITH_TIMEOUT(!bench.probe.testing(), 10000);
    // Gives a leftover step of the ended run time to show itself as a third ping before the count.
    QTest::qWait(100);
    QCOMPARE(pinged.count(), 2);
    // The recorded calls include the ended run's one ping, which mid(1) skips; the new run must
    // have pinged each entry once, in order.
    QCOMPARE(fakes.calls(QStringLiteral("ping")).mid(1),
             QList<QStringList>({ pingArguments(entries.at(0)), pingArguments(entries.at(1)) }));
}

void TestListDownload::refusedAnswerDuringRunLeavesIt_data()
{
    QTest::addColumn<QByteArray>("answer");

    QTest::newRow("a web page") << okAnswer("<html>\n<body>Log in</body>\n</html>\n");
    QTest::newRow("no entry") << okAnswer("\r\n");
    // The body is a valid list of exactly the 10 bytes announced, so only the status can be the
    // reason to refuse it.
    QTest::newRow("error status") << ListServer::head("503 Service Unavailable", 10)
            + QByteArray("127.0.0.2\n");
}

void TestListDownload::refusedAnswerDuringRunLeavesIt()
{
    QFETCH(QByteArray, answer);

    FakePrograms fakes;
    fakes.installPing({ QStringLiteral("127.0.0.10 1.0/2.0/3.0/0.5") }, 1);
    ListBench bench({ "127.0.0.9", "127.0.0.10" });
    QVERIFY(bench.listening);
    MessageBoxAnswerer boxes;

    bench.controls.update->click();
    QTRY_COMPARE(bench.server.requests().size(), 1);
    bench.controls.start->click();
    QVERIFY(bench.probe.testing());
    // The answer has to come while the first of two pings runs, so that there is a rest of the run
    // which the refusal could disturb.
    QTRY_COMPARE(fakes.events().size(), 1); // the first ping is running
    bench.server.answerHanging(answer);
    QVERIFY(boxes.waitForBoxes(1));
    QCOMPARE(boxes.seen().first().title, QStringLiteral("错误"));

    // The run goes on over its own list to its end.
    QVERIFY(bench.probe.testing());
    QTRY_VERIFY_WITH_TIMEOUT(!bench.probe.testing(), 10000);
    QCOMPARE(fakes.calls(QStringLiteral("ping")),
             QList<QStringList>({ pingArguments("127.0.0.9"), pingArguments("127.0.0.10") }));
    QCOMPARE(rowLines(bench.window),
             QStringList({ "127.0.0.9|000/999/999/0", "127.0.0.10|1.0/2.0/3.0/0.5" }));
    QCOMPARE(bestRows(bench.window), QList<int> { 1 });
}

void TestListDownload::listEndingRunLeavesOtherDownloads()
{
    FakePrograms fakes;
    fakes.installPing({}, 3);
    ListBench bench({ "127.0.0.9" });
    QVERIFY(bench.listening);
    // Answers go out in the order queued, the second held back much longer, so it is still pending
    // when the first ends the run.
    bench.server.enqueue(ListServer::ok("127.0.0.41\n", 300));
    bench.server.enqueue(ListServer::ok("127.0.0.51\n127.0.0.52\n", 1200));
    DebugCapture debug;

    bench.controls.update->click();
    bench.controls.update->click();
    // Both requests must be in before the run starts, and the run must start before the first
    // answer comes.
    QTRY_COMPARE(bench.server.requests().size(), 2);
    bench.controls.start->click();
    QVERIFY(bench.probe.testing());

    // The first list ends the run; the second, still pending then, arrives later and wins.
    QTRY_COMPARE(rowAddresses(bench.window), QStringList { "127.0.0.41" });
    QVERIFY(!bench.probe.testing());
    const QStringList last { "127.0.0.51", "127.0.0.52" };
    QTRY_COMPARE_WITH_TIMEOUT(rowAddresses(bench.window), last, 5000);
    QCOMPARE(listLines(debug),
             QStringList({ R"(("127.0.0.41"))", R"(("127.0.0.51", "127.0.0.52"))" }));
    QTRY_COMPARE(debug.lines().count(QStringLiteral("replyFinished")), 2);
}

void TestListDownload::runOverDownloadedList()
{
    FakePrograms fakes;
    fakes.installPing({ QStringLiteral("127.0.0.42 1.0/2.0/3.0/0.5") });
    ListServer server;
    QVERIFY(server.listen());
    server.enqueue(ListServer::ok("127.0.0.41\r\n 127.0.0.42\r\n-v\r\n::1\r\n"));
    MainWindow window;
    const Controls controls(window);
    MessageBoxAnswerer boxes;

    controls.update->click();
    // An option never reaches ping; each address reaches it as written in the list.
    const QStringList entries { "127.0.0.41", "127.0.0.42", "::1" };
    QTRY_COMPARE(rowAddresses(window), entries);
    QVERIFY(boxes.waitForBoxes(1));
    QVERIFY(runToEnd(window, 10000));
    QCOMPARE(fakes.calls(QStringLiteral("ping")),
             QList<QStringList>({ pingArguments(entries.at(0)), pingArguments(entries.at(1)),
                                  pingArguments(entries.at(2)) }));
    // Three servers with three steps each fill the bar to 9.
    QCOMPARE(controls.progress->value(), 9);
    QCOMPARE(bestAddress(window), entries.at(1));
}

// The .moc file is included after this because a class with Q_OBJECT in a .cpp file needs its
// generated code in the same file.
VELTRAND_TEST_MAIN(TestListDownload)
#include "tst_listdownload.moc"
