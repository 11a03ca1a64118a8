// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/mainwindow.h"

#include "common/settings.h"
#include "core/failuremessage.h"
#include "core/serverlist.h"
#include "window/listreplyguard.h"
#include "window/okbox.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <algorithm>

int MainWindow::listTimeLimitMs = ListReplyGuard::defaultTimeLimitMs;

namespace {
// Why the answer cannot become the server list; empty when it can.
FailureMessage::Message downloadProblem(const QNetworkReply *reply, const ListReplyGuard *guard)
{
    switch (guard->refusal()) {
    case ListReplyGuard::Refusal::TimedOut:
        return FailureMessage::forListTimedOut(guard->timeLimitMs());
    case ListReplyGuard::Refusal::TooLarge:
        return FailureMessage::forListTooLarge();
    case ListReplyGuard::Refusal::None:
        break;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if ((status != 0 && status / 100 != 2) || reply->error() != QNetworkReply::NoError)
        return FailureMessage::forDownload(reply->error(), reply->errorString(), status);
    return {};
}

// The entries as Qt's debug stream prints a string list, ("a", "b"), written at once: the
// stream's own printing, and even QStringList::join, take several times as long for a list of
// 60 000. The entries are addresses, with nothing in them that the stream would escape.
QString printedList(const QStringList &entries)
{
    if (entries.isEmpty())
        return QStringLiteral("()");
    const QLatin1String between("\", \"");
    int size = 4 + between.size() * (entries.size() - 1); // (" and ") around them
    for (const QString &entry : entries)
        size += entry.size();
    QString printed(size, Qt::Uninitialized);
    QChar *at = printed.data();
    const auto write = [&at](QLatin1String text) {
        for (const char c : text)
            *at++ = QLatin1Char(c);
    };
    write(QLatin1String("(\""));
    for (int i = 0; i < entries.size(); ++i) {
        if (i > 0)
            write(between);
        at = std::copy(entries.at(i).constBegin(), entries.at(i).constEnd(), at);
    }
    write(QLatin1String("\")"));
    return printed;
}

// Shown once the reply's signal has returned, so that the box's event loop does not run inside
// the network code.
void showListBoxLater(QWidget *window, const QString &title, const QString &text)
{
    QMetaObject::invokeMethod(
        window, [window, title, text] { OkBox::warning(window, title, text); },
        Qt::QueuedConnection);
}
} // namespace

void MainWindow::on_update_DNS_List_clicked()
{
    if (testing)
        return;

    // Deliberate: a manager of its own for every press, each a child of the window until it goes.
    networkManager = new QNetworkAccessManager(this);
    lastConnection = connect(networkManager, &QNetworkAccessManager::finished, this,
                             &MainWindow::replyFinished);
    connectionList << lastConnection;

    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(Settings::listHost());
    url.setPort(8080);
    url.setPath(QStringLiteral("/DNSList"));
    QNetworkReply *reply = networkManager->get(QNetworkRequest(url));

    // The list is taken once the reply has finished: the first chunk of a body can end in the
    // middle of an address.
    auto *guard = new ListReplyGuard(reply, listTimeLimitMs);
    lastConnection = connect(
        reply, &QNetworkReply::finished, reply,
        [this, reply, guard] { takeDownloadedList(reply, guard); }, Qt::DirectConnection);
    guard->setHandler(lastConnection);
    connectionList << lastConnection;
}

void MainWindow::takeDownloadedList(QNetworkReply *reply, ListReplyGuard *guard)
{
    FailureMessage::Message problem = downloadProblem(reply, guard);
    ServerList::Contents list;
    if (problem.isEmpty()) {
        list = guard->takeList();
        if (list.entries.isEmpty())
            problem = list.leftOut == 0 ? FailureMessage::forListEmpty()
                                        : FailureMessage::forListNotAList(list.firstLeftOut);
    }
    if (!problem.isEmpty()) {
        QObject::disconnect(guard->handler());
        reply->deleteLater();
        // What to do first, then that nothing changed, then Qt's own words and the address
        // tried, which an administrator needs.
        problem.sentence += tr("当前列表保持不变。");
        const QString tried = tr("列表地址：%1").arg(reply->url().toString());
        showListBoxLater(this, tr("错误"), problem.text() + QLatin1Char('\n') + tried);
        return;
    }

    // A run still in progress ends here; its pingFinished handler would otherwise drive the next
    // run as well.
    if (testing)
        abortTest();

    takeServerList(list.entries);
    QObject::disconnect(guard->handler());
    qDebug().noquote() << printedList(dnsList);
    reply->deleteLater();
    if (list.leftOut > 0)
        showListBoxLater(this, tr("警告"),
                         FailureMessage::forListLinesLeftOut(list.entries.size(), list.leftOut,
                                                             list.firstLeftOut)
                             .text());
}

void MainWindow::replyFinished(QNetworkReply *reply)
{
    qDebug() << "replyFinished";
    // Deliberate: the handler that took the list has asked for the same; a second request changes
    // nothing.
    reply->deleteLater();
}
