// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PINGPROCESSGUARD_H
#define PINGPROCESSGUARD_H

#include <QByteArray>
#include <QObject>

class QProcess;

// Lives as a child of one ping process, created before the process starts, and bounds what it can
// cost. Only the end of its standard output is kept, where the statistics line stands; its
// standard error, which nothing reads, goes nowhere. A process that runs longer than its time
// limit is ended, and counts as one that got no reply.
class PingProcessGuard : public QObject
{
    Q_OBJECT

public:
    static constexpr int defaultTimeLimitMs = 15000;
    static constexpr int keptBytes = 64 * 1024;

    PingProcessGuard(QProcess *process, int timeLimitMs);

    // The whole lines at the end of the output, once; nothing for a process ended for its time.
    QByteArray takeOutput();

private:
    void readOutput();
    void endForTime();

    QProcess *process;
    QByteArray tail;
    bool cut = false;
    bool timedOut = false;
};

#endif // PINGPROCESSGUARD_H
