// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/failuremessage.h"

#include "core/dnsmessage.h"
#include "core/texts.h"

namespace FailureMessage {
namespace {
// Dividing by 1000.0 keeps fractions: 1500 gives "1.5", 3000 gives "3".
QString seconds(int ms)
{
    return QString::number(ms / 1000.0);
}

// The reasons nmcli gives that a user can act on; empty for any other.
QString knownReason(const QString &said)
{
    // The matches below are on English words, so they rely on the steps running with
    // clientEnvironment(); a translated message would match none and fall through to the caller's
    // general sentence.
    if (said.contains(QLatin1String("Insufficient privileges"), Qt::CaseInsensitive)
        || said.contains(QLatin1String("Not authorized"), Qt::CaseInsensitive))
        return Texts::tr(
            "没有修改系统网络连接的权限：需要管理员授权，请以管理员身份运行本程序或请管理员设置。");
    if (said.contains(QLatin1String("Could not create NMClient object"))
        || said.contains(QLatin1String("NetworkManager is not running")))
        return Texts::tr("NetworkManager 没有运行：请先启动 NetworkManager 服务，然后再试。");
    // What the shell says when the listing's nmcli is not installed.
    if (said.contains(QLatin1String("nmcli: command not found"))
        || said.contains(QLatin1String("nmcli: No such file or directory")))
        return Texts::tr("找不到 nmcli：请安装 NetworkManager 的命令行工具 nmcli，然后再试。");
    return {};
}

QString timedOutSentence(const StepEnd &failure)
{
    // Both values go in with one call, so a percent sign in the command is not taken for a marker.
    return Texts::tr("%1 在 %2 秒内没有完成，已被中止：NetworkManager 没有应答，请稍后再试。")
        .arg(failure.command, seconds(failure.timeLimitMs));
}

// A line of a list as a box can show it: at most 60 characters, and none that would move or
// break the text around it (controls, direction marks, line separators).
QString shownLine(const QString &line)
{
    constexpr int maxShown = 60;
    int length = qMin(line.size(), maxShown);
    // A cut between the two halves of a surrogate pair would leave half a character, so the high
    // half goes too and 59 units stay. For an empty line the first test fails, which keeps at()
    // from being asked for index -1.
    if (length < line.size() && line.at(length - 1).isHighSurrogate())
        --length;
    QString shown;
    for (const QChar c : line.left(length)) {
        // Each such character is replaced one for one, so a tab or a right-to-left override still
        // shows that something stood there.
        switch (c.category()) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            shown += QChar(QChar::ReplacementCharacter);
            break;
        default:
            shown += c;
        }
    }
    // The ellipsis comes on top of the limit: a line of 80 plain characters is shown as 60 and the
    // mark.
    if (length < line.size())
        shown += QChar(0x2026);
    return Texts::tr("略去的第一行：“%1”").arg(shown);
}
} // namespace

// An empty Message gives an empty string, with no stray line break.
QString Message::text() const
{
    return detail.isEmpty() ? sentence : sentence + QLatin1Char('\n') + detail;
}

// The order of the tests decides which sentence wins. The kinds that explain themselves come
// first, then nmcli's own reason, and only then the guesses from the crash or the command. A
// crashed nmcli that still said "Not authorized" is thus told as a lack of rights.
Message forStep(const StepEnd &failure)
{
    const QString detail = failure.text();
    if (failure.kind == StepEnd::Kind::FailedToStart)
        return { Texts::tr("无法运行 nmcli：请安装 NetworkManager 的命令行工具 nmcli，然后再试。"),
                 detail };
    if (failure.kind == StepEnd::Kind::TimedOut)
        return { timedOutSentence(failure), detail };
    if (failure.kind == StepEnd::Kind::BusCall)
        return { Texts::tr("NetworkManager 没有保存该网络连接现有的DNS设置，连接保持不变。"),
                 detail };
    const QString known = knownReason(failure.standardError);
    if (!known.isEmpty())
        return { known, detail };
    if (failure.kind == StepEnd::Kind::Crashed)
        return { Texts::tr("nmcli 意外终止，网络连接可能没有改变，请再试一次。"), detail };
    // The leading blank makes "up" a word of its own, so a command ending in "backup" does not
    // match.
    if (failure.command.endsWith(QLatin1String(" up")))
        return { Texts::tr("无法激活该网络连接：请确认网线已插好或无线网络已连接，然后再试。"),
                 detail };
    return { Texts::tr("NetworkManager 没有接受对该网络连接的修改，连接保持不变。"), detail };
}

// An empty message means that the lookup itself did not fail, so the caller has to test for it
// before showing anything.
Message forLookup(const StepEnd &listing)
{
    // The lookup runs through the shell; nmcli's own absence is the shell's to tell.
    if (listing.kind == StepEnd::Kind::FailedToStart)
        return { Texts::tr(
                     "无法运行 /bin/bash，查不到网卡的网络连接：请确认系统装有 bash，然后再试。"),
                 listing.errorString };
    // This has to come before the test for an empty standard error, which would take a lookup that
    // was killed without a word for an answer.
    if (listing.kind == StepEnd::Kind::TimedOut)
        return { timedOutSentence(listing), listing.text() };
    // nmcli answered, whatever it warned of besides: the device runs no profile.
    if (listing.succeeded() || listing.standardError.isEmpty())
        return {};
    // Only a failure that left words on standard error gets here, so the detail is not empty.
    const QString known = knownReason(listing.standardError);
    return { known.isEmpty() ? Texts::tr("nmcli 无法查询网卡的网络连接。") : known,
             listing.standardError };
}

// Unlike forLookup, this gives a sentence whatever the end was, so it is only for a reading that
// failed.
Message forProfileRead(const StepEnd &reading)
{
    if (reading.kind == StepEnd::Kind::TimedOut)
        return { timedOutSentence(reading), reading.text() };
    const QString known = knownReason(reading.standardError);
    return { known.isEmpty() ? Texts::tr("无法读取该网络连接的DNS设置，未作任何更改。") : known,
             reading.text() };
}

Message forDnsCheck(const DnsCheckEnd &end)
{
    QString reason;
    // There is no default, so that a compiler can warn when a new Kind lacks its case; the reason
    // would stay empty.
    switch (end.kind) {
    case DnsCheckEnd::Kind::Answered:
        return {};
    case DnsCheckEnd::Kind::Refused:
        reason = Texts::tr("它拒绝了查询（REFUSED）");
        break;
    case DnsCheckEnd::Kind::Failed:
        reason = Texts::tr("它回答查询失败（%1）").arg(DnsMessage::rcodeName(end.rcode));
        break;
    case DnsCheckEnd::Kind::Silent:
        reason = Texts::tr("它在 %1 秒内没有应答").arg(seconds(end.timeLimitMs));
        break;
    case DnsCheckEnd::Kind::PortClosed:
        reason = Texts::tr("它的DNS端口（UDP 53）没有开放");
        break;
    case DnsCheckEnd::Kind::Unreachable:
        reason = Texts::tr("查询发不到它那里（%1）").arg(end.errorString);
        break;
    case DnsCheckEnd::Kind::Cancelled:
        reason = Texts::tr("查询已取消");
        break;
    }
    // The sentence says that the server answers ping, so it holds only after a ping that
    // succeeded. Server and reason are filled in together: with two calls, the "%2" in an address
    // such as fe80::1%2 would be replaced by the reason.
    return { Texts::tr("DNS服务器 %1 能 ping 通，但不回答域名查询：%2。未作任何更改。")
                 .arg(end.server, reason),
             {} };
}

Message forPingStart(const QString &errorString)
{
    return { Texts::tr("无法运行 ping：请安装 ping 程序（软件包 iputils-ping），然后再试。"),
             errorString };
}

Message forDownload(QNetworkReply::NetworkError error, const QString &errorString, int httpStatus)
{
    // Where Qt sees no error it has only "Unknown error" to say.
    const QString detail = error == QNetworkReply::NoError ? QString() : errorString;
    // A captive portal sends every request to its login page.
    if (httpStatus / 100 == 3)
        return { QCoreApplication::translate(
                     "MainWindow",
                     "列表服务器没有送来列表，而是把请求转到了别处（HTTP 状态 %1）：所用的网络可能"
                     "要求先登录，请先在浏览器中打开一个网页并登录，然后再试。")
                     .arg(httpStatus),
                 detail };
    // A status of 0 stands for no HTTP answer and is left to the error below; 404 / 100 is 4 and
    // ends here, whatever error Qt reports with it.
    if (httpStatus != 0 && httpStatus / 100 != 2)
        return {
            Texts::tr(
                "列表服务器回答 HTTP 状态 %1：服务器上没有可用的列表，请联系列表服务器的管理员。")
                .arg(httpStatus),
            detail
        };
    // Only a status of 0 or 2xx gets here, a transfer broken off after a 200 for instance. NoError
    // would fall to the default and be told as a failure, so a finished download must not be
    // passed in.
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return { Texts::tr("列表服务器拒绝了连接：列表服务可能没有运行，请稍后再试或联系管理员。"),
                 errorString };
    case QNetworkReply::HostNotFoundError:
        return { Texts::tr("找不到列表服务器：请检查网络连接和列表服务器的名称。"), errorString };
    case QNetworkReply::TimeoutError:
        return { Texts::tr("列表服务器没有及时应答：请稍后再试。"), errorString };
    default:
        return { Texts::tr("无法下载服务器列表：请检查网络连接，然后再试。"), errorString };
    }
}

Message forListTimedOut(int timeLimitMs)
{
    return { Texts::tr("列表服务器在 %1 秒内没有送完列表：请稍后再试。").arg(seconds(timeLimitMs)),
             {} };
}

Message forListTooLarge()
{
    // The limit is fixed text here, so it has to change together with the check that enforces it.
    return { Texts::tr("列表大于 1 MiB，不是服务器列表：请联系列表服务器的管理员。"), {} };
}
Message forListEmpty()
{
    return { Texts::tr("列表中没有服务器地址：请联系列表服务器的管理员。"), {} };
}

// The line is whatever the server sent, so it goes into the box only through shownLine.
Message forListNotAList(const QString &firstLine)
{
    return { Texts::tr("列表服务器的回答不是服务器列表：其中没有一行是 IPv4 或 "
                       "IPv6 地址，请联系列表服务器的管理员。"),
             shownLine(firstLine) };
}

Message forListLinesLeftOut(int loaded, int leftOut, const QString &firstLine)
{
    // The form of arg() that fills several markers at once takes strings, hence QString::number:
    // 12 and 3 give 12 servers loaded and 3 lines left out.
    return { Texts::tr("已载入 %1 个服务器。列表中有 %2 行不是 IPv4 或 IPv6 "
                       "地址，已略去：请联系列表服务器的管理员。")
                 .arg(QString::number(loaded), QString::number(leftOut)),
             shownLine(firstLine) };
}
} // namespace FailureMessage
