// SPDX-License-Identifier: GPL-3.0-or-later
#include "testruns.h"

#include "list/multilistitem.h"
#include "mainwindowprobe.h"

#include <QPushButton>
#include <QTest>

QStringList builtInServers()
{
    return { "114.114.114.114", "114.114.115.115", "223.5.5.5", "223.6.6.6", "112.124.47.27" };
}

QStringList pingArguments(const QString &address)
{
    return { "-W", "1", "-c", "3", "--", address };
}

bool runToEnd(MainWindowProbe &probe, int timeoutMs)
{
    probe.ui()->start_Test_Btn->click();
    return QTest::qWaitFor([&] { return !probe.testing(); }, timeoutMs);
}

QStringList rowTexts(const MainWindowProbe &probe)
{
    QStringList texts;
    for (auto *row : probe.listItems())
        texts << qobject_cast<MultiListItem *>(row)->resultText;
    return texts;
}
