// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/dnsineffect.h"

#include <algorithm>

namespace DnsInEffect {
Verdict judge(const QList<Entry> &configuration, const QString &device, const QString &server)
{
    QList<Entry> used;
    for (const Entry &entry : configuration) {
        // An entry without servers must go first: its priority would otherwise count below, and
        // constFirst() needs a server to return.
        if (!entry.nameservers.isEmpty())
            used << entry;
    }
    // The configuration comes in the resolver's order; a negative priority shuts out every
    // entry with a higher value.
    int lowest = 0;
    for (const Entry &entry : qAsConst(used))
        lowest = std::min(lowest, entry.priority);
    // Priorities -10, -5 and 100 leave only the -10 entries; with 50 and 100 lowest stays 0 and
    // nothing is dropped.
    if (lowest < 0) {
        used.erase(
            std::remove_if(used.begin(), used.end(),
                           [lowest](const Entry &entry) { return entry.priority != lowest; }),
            used.end());
    }

    Verdict verdict;
    verdict.server = server;
    const auto ours = std::find_if(used.cbegin(), used.cend(), [&](const Entry &entry) {
        return entry.interface == device
            && (server.isEmpty() || entry.nameservers.contains(server));
    });
    // Also the way out when used is empty, so used.constFirst() below has an entry.
    if (ours == used.cend())
        return verdict;
    if (server.isEmpty())
        verdict.server = ours->nameservers.constFirst();
    const Entry &first = used.constFirst();
    // The device's own entry may lead yet list another server ahead of this one; that is Behind,
    // with firstInterface the device itself.
    if (first.interface == device && first.nameservers.constFirst() == verdict.server) {
        verdict.kind = Verdict::Kind::First;
        return verdict;
    }
    verdict.kind = Verdict::Kind::Behind;
    verdict.firstInterface = first.interface;
    verdict.firstServer = first.nameservers.constFirst();
    return verdict;
}
} // namespace DnsInEffect
