// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PINGREADING_H
#define PINGREADING_H

#include "core/pingsummary.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// What one ping of a server gave, read once from its output: the summary the list shows, the
// average the choice compares and how many echo requests were answered. The rows, what a screen
// reader says of them and the end of a run read it from here, never from the summary's text.
struct PingReading
{
    // "min/avg/max/mdev" as PingSummary::fromOutput gives it: the failure value without statistics.
    QString summary = PingSummary::failureValue();
    // The summary's four reply times, minimum, average, maximum and mean deviation, in
    // milliseconds as ping wrote them; empty when it printed no statistics.
    QStringList times;
    // The summary's average as the choice counts it (PingSummary::average): 999 without statistics.
    double averageMs = 999;
    // From ping's "N packets transmitted, M received"; both 0 where it printed no such line.
    int sent = 0;
    int received = 0;

    bool answered() const { return !times.isEmpty(); }
    // Echo requests that got no reply; 0 where ping printed no counts.
    int lost() const { return qMax(sent - received, 0); }

    static PingReading fromOutput(const QByteArray &standardOutput);
};

#endif // PINGREADING_H
