// SPDX-License-Identifier: GPL-3.0-or-later
#include "flowsteps.h"

#include <random>

namespace FlowSteps {
namespace {
// Turns a seed into a list of step lines, and cuts a failing list down. FlowSteps::random() makes
// one Draw and passes it by reference to listStep() and worldStep(), so all of them advance the
// same engine: a draw added, dropped or moved changes what the existing seeds yield. shrink()
// draws nothing and does not look inside the steps; it only asks its callback whether a shorter
// list still fails.
class Draw
{
public:
    explicit Draw(quint64 seed)
        : engine(seed)
    {
    }
    // Both ends are included. The standard library chooses the algorithm, so a seed may give
    // another sequence with another library.
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine); }
    bool chance(int percent) { return between(1, 100) <= percent; }
    // Repeating an item raises its odds: "answer" given three times among eight items comes up in
    // 3 of 8 draws.
    template<typename T> T pick(std::initializer_list<T> items)
    {
        return *(items.begin() + between(0, int(items.size()) - 1));
    }
    // Mostly quick, sometimes slow, now and then past the program's time limits.
    int delay()
    {
        if (chance(70))
            return between(0, 80);
        // Reached in the remaining 30 %, so about 24 % of all delays are medium and 6 % long.
        if (chance(80))
            return between(150, 700);
        return between(1200, 2200);
    }

private:
    std::mt19937_64 engine;
};

QString listStep(Draw &draw)
{
    const int kind = draw.between(1, 10);
    if (kind <= 5) {
        QStringList addresses;
        const int count = draw.between(1, 5);
        while (addresses.size() < count) {
            const QString address = QStringLiteral("127.0.0.%1").arg(draw.between(1, 30));
            // A duplicate is drawn again; the loop can end because at most 5 of 30 addresses are
            // wanted.
            if (!addresses.contains(address))
                addresses << address;
        }
        return QStringLiteral("list ok %1 %2")
            .arg(draw.delay())
            .arg(addresses.join(QLatin1Char(',')));
    }
    if (kind <= 6)
        return QStringLiteral("list status %1").arg(draw.pick({ 404, 500, 503 }));
    if (kind <= 7)
        return QStringLiteral("list cut %1").arg(draw.delay());
    if (kind <= 8)
        return QStringLiteral("list empty");
    if (kind <= 9)
        return QStringLiteral("list ok %1 127.0.0.%2")
            .arg(draw.between(300, 900))
            .arg(draw.between(1, 30));
    return QStringLiteral("list hang");
}

QString worldStep(Draw &draw)
{
    if (draw.chance(50)) {
        const char *kind = draw.pick(
            { "answer", "answer", "answer", "silent", "crash", "hang", "mixed", "mixed" });
        return QStringLiteral("ping %1 %2 %3")
            .arg(QLatin1String(kind))
            .arg(qMin(draw.delay(), 900))
            .arg(draw.between(0, 99));
    }
    const char *step = draw.pick({ "show", "mod", "up" });
    const char *end = draw.pick({ "0", "0", "0", "1", "4", "8", "crash" });
    return QStringLiteral("nmcli %1 %2 %3")
        .arg(QLatin1String(step), QLatin1String(end))
        .arg(draw.delay());
}
} // namespace

QStringList random(quint64 seed)
{
    Draw draw(seed);
    QStringList steps;
    const int count = draw.between(8, 24);
    while (steps.size() < count) {
        // The limits below are cumulative: 14 % start, 12 % list, 20 % apply, and so on to 28 %
        // wait.
        const int kind = draw.between(1, 100);
        if (kind <= 14)
            steps << QStringLiteral("start");
        else if (kind <= 26)
            steps << listStep(draw);
        else if (kind <= 46)
            steps << QStringLiteral("apply %1 %2")
                         .arg(QLatin1String(draw.chance(80) ? "yes" : "no"))
                         .arg(draw.pick({ 0, 30, 100, 300, 800 }));
        else if (kind <= 54)
            steps << QStringLiteral("undo %1 %2")
                         .arg(QLatin1String(draw.chance(80) ? "yes" : "no"))
                         .arg(draw.pick({ 0, 30, 100, 300, 800 }));
        else if (kind <= 58)
            steps << QStringLiteral("iface %1").arg(draw.between(0, 2));
        else if (kind <= 62)
            steps << QLatin1String(draw.chance(50) ? "next" : "back");
        else if (kind <= 72)
            steps << worldStep(draw);
        else
            steps << QStringLiteral("wait %1").arg(draw.pick({ 0, 20, 60, 150, 300, 600, 1500 }));
    }
    return steps;
}

QStringList shrink(const QStringList &steps, const std::function<bool(const QStringList &)> &fails,
                   int attempts)
{
    QStringList current = steps;
    int parts = 2;
    while (current.size() >= 2 && attempts > 0) {
        // Rounded up so that it is never 0: 5 steps in 2 parts give chunks of 3 and 2.
        const int chunk = (current.size() + parts - 1) / parts;
        bool reduced = false;
        for (int start = 0; start < current.size() && attempts > 0; start += chunk) {
            QStringList candidate = current.mid(0, start) + current.mid(start + chunk);
            --attempts;
            if (fails(candidate)) {
                current = candidate;
                // One part fewer keeps the chunk size about the same: 16 steps in 4 parts lose 4,
                // and the remaining 12 in 3 parts are again cut by 4.
                parts = qMax(parts - 1, 2);
                reduced = true;
                break;
            }
        }
        if (!reduced) {
            // The chunks were single steps already, so a finer split is impossible.
            if (parts >= current.size())
                break;
            parts = qMin(current.size(), parts * 2);
        }
    }
    return current;
}
} // namespace FlowSteps
