// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/mainwindow.h"

#include "core/failuremessage.h"
#include "network/dnscheck.h"
#include "window/okbox.h"

#include <QPointer>

void MainWindow::checkServer(const ProfileChange &change, const QHostAddress &server,
                             const CheckedHandler &next)
{
    auto *check = new DnsCheck(this);
    serverCheck = check;
    connect(check, &DnsCheck::finished, this, [this, check, change, next](const DnsCheckEnd &end) {
        check->deleteLater();
        const QPointer<MainWindow> self(this);
        // A reset cancels the check: the result it was asked for is gone.
        if (testReplaced(change.confirmedTest)) {
            if (self)
                changeUnderWay = false;
            return;
        }
        if (!end.answered()) {
            OkBox::warning(this, tr("错误"), FailureMessage::forDnsCheck(end).text());
            if (self)
                changeUnderWay = false;
            return;
        }
        next(end.elapsedMs);
    });
    check->start(server);
}
