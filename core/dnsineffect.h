// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef DNSINEFFECT_H
#define DNSINEFFECT_H

#include <QList>
#include <QString>
#include <QStringList>

// Whether a server is the one name lookups go to first, from the DNS configuration that
// NetworkManager puts into effect (its DnsManager's Configuration).
namespace DnsInEffect {
// One entry of the configuration, in the order of the resolver's list.
struct Entry
{
    QStringList nameservers;
    QString interface;
    int priority = 0;
};

struct Verdict
{
    // First: `server` is the first server in effect. Behind: it is used, but `firstServer` of the
    // connection on `firstInterface` comes first. NotUsed: it is not in effect at all.
    enum class Kind { First, Behind, NotUsed };
    Kind kind = Kind::NotUsed;
    QString server;
    QString firstInterface;
    QString firstServer;
};

// `server` on `device`; an empty server stands for whichever server of the device's comes first.
// Entries with a lower priority value come first, and where one has a negative priority only
// those with the lowest value are used at all, as NetworkManager writes them into resolv.conf.
Verdict judge(const QList<Entry> &configuration, const QString &device, const QString &server);
} // namespace DnsInEffect

#endif // DNSINEFFECT_H
