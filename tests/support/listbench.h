// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef LISTBENCH_H
#define LISTBENCH_H

#include "controls.h"
#include "listserver.h"
#include "mainwindowprobe.h"

#include <QStringList>

// A list server on 127.0.0.1:8080, listening, and a window with its controls and probe whose
// server list is `servers` (the built-in one when none is given): the list download's tests as a
// user meets them. The test's initTestCase has called ListServer::serveThisProcess().
class ListBench
{
public:
    explicit ListBench(const QStringList &servers = {});

    ListServer server;
    const bool listening;
    MainWindow window;
    const Controls controls;
    MainWindowProbe probe;
};

#endif // LISTBENCH_H
