#include "window/mainwindow.h"

#include "app/settings.h"
#include "window/listreplyguard.h"
#include "window/mainwindowform.h"
#include "window/serverlist.h"

#include <QDebug>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressBar>
#include <QUrl>

int MainWindow::listTimeLimitMs = ListReplyGuard::defaultTimeLimitMs;

namespace {
// Why the answer cannot become the server list; empty when it can.
QString downloadProblem(const QNetworkReply *reply, const ListReplyGuard *guard)
{
    switch (guard->refusal()) {
    case ListReplyGuard::Refusal::TimedOut:
        return MainWindow::tr("列表服务器在 %1 秒内没有送完列表")
            .arg(guard->timeLimitMs() / 1000.0);
    case ListReplyGuard::Refusal::TooLarge:
        return MainWindow::tr("列表大于 1 MiB");
    case ListReplyGuard::Refusal::None:
        break;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() / 100 != 2)
        return MainWindow::tr("列表服务器回答 HTTP 状态 %1").arg(status.toInt());
    if (reply->error() != QNetworkReply::NoError)
        return MainWindow::tr("网络错误：%1").arg(reply->errorString());
    return {};
}
} // namespace

void MainWindow::on_update_DNS_List_clicked()
{
    if (testing)
        return;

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

void MainWindow::takeDownloadedList(QNetworkReply *reply, const ListReplyGuard *guard)
{
    QString problem = downloadProblem(reply, guard);
    QStringList entries;
    if (problem.isEmpty()) {
        entries = ServerList::fromBody(reply->readAll());
        if (entries.isEmpty())
            problem = tr("列表中没有服务器地址");
    }
    if (!problem.isEmpty()) {
        QObject::disconnect(guard->handler());
        reply->deleteLater();
        // Shown once the reply's signal has returned, so that the box's event loop does not run
        // inside the network code.
        QMetaObject::invokeMethod(
            this,
            [this, problem] {
                QMessageBox::warning(this, tr("错误"),
                                     tr("无法更新DNS列表：%1。当前列表保持不变。").arg(problem),
                                     QMessageBox::Ok, QMessageBox::NoButton);
            },
            Qt::QueuedConnection);
        return;
    }

    // A run still in progress ends here; its pingFinished handler would otherwise drive the next
    // run as well.
    if (testing)
        abortTest();

    dnsList.clear();
    resetTest();
    dnsList << entries;
    dnsCount = dnsList.size();
    processList.resize(dnsCount);
    ui->progressBar->setValue(0);
    ui->progressBar->setMaximum(dnsCount * pingCount);
    refreshList();
    testing = false;
    QObject::disconnect(guard->handler());
    qDebug() << dnsList;
    reply->deleteLater();
}

void MainWindow::replyFinished(QNetworkReply *reply)
{
    qDebug() << "replyFinished";
    reply->deleteLater();
}
