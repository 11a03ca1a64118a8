// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/mainwindow.h"

#include "core/failuremessage.h"
#include "network/dnscheck.h"

void MainWindow::checkServer(const ProfileChange &change, const QHostAddress &server,
                             const CheckedHandler &next)
{
    auto *check = new DnsCheck(this);
    serverCheck = check;
    connect(check, &DnsCheck::finished, this, [this, check, change, next](const DnsCheckEnd &end) {
        check->deleteLater();
        // A reset cancels the check: the result it was asked for is gone.
        if (changeStale(change))
            return;
        if (!end.answered()) {
            endChangeWithError(FailureMessage::forDnsCheck(end).text());
            return;
        }
        next(end.elapsedMs);
    });
    check->start(server);
}
