#include "window/mainwindow.h"

#include <QDebug>
#include <QNetworkReply>

void MainWindow::on_update_DNS_List_clicked() { }

void MainWindow::replyFinished(QNetworkReply *reply)
{
    qDebug() << "replyFinished";
    reply->deleteLater();
}
