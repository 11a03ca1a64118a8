// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CHANGEWATCHER_H
#define CHANGEWATCHER_H

#include <QString>

// Hears, step by step, where a change of a profile stands while this process makes it. The
// program's keeper listens (app/changekeeper), to finish a change that this process ends in the
// middle of; the tests' windows have none.
class ChangeWatcher
{
public:
    // The watcher of every change from now on; null for none.
    static void install(ChangeWatcher *watcher);
    static ChangeWatcher *installed();

    // A change of the profile `uuid` begins; each of its steps is killed if it still runs after
    // `stepTimeLimitMs`.
    virtual void begun(const QString &uuid, int stepTimeLimitMs) = 0;
    // One of its steps runs as the process `pid`.
    virtual void stepStarted(qint64 pid) = 0;
    // Its last step has ended, well or not: nothing of it runs any more.
    virtual void ended() = 0;

protected:
    ~ChangeWatcher() = default;
};

#endif // CHANGEWATCHER_H
