// SPDX-License-Identifier: GPL-3.0-or-later
#include "listbench.h"

// Has the server listening before the window exists, then fills its list.
ListBench::ListBench(const QStringList &servers)
    : listening(server.listen())
    , controls(window)
    , probe(window)
{
    if (!servers.isEmpty())
        probe.setDnsList(servers);
}
