// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SESSIONEND_H
#define SESSIONEND_H

#include <QObject>

// SIGTERM (what logind sends at logout), SIGHUP (the end of the terminal or the session it was
// started from) and SIGINT (Ctrl+C) end the program as closing its window does: a change of a
// profile under way runs to its end first (main waits for it), and then the process ends by the
// signal, as it would have at once. The handler only writes the signal's number into a pipe; the
// event loop reads it. One per process.
class SessionEnd : public QObject
{
public:
    // After the application object exists.
    SessionEnd();
    ~SessionEnd() override;
    SessionEnd(const SessionEnd &) = delete;
    SessionEnd &operator=(const SessionEnd &) = delete;

    // Ends the process by the first of those signals that arrived, with its default action;
    // returns when none did.
    void passOn() const;

private:
    void takeSignals();

    bool loopEnded = false; // main's event loop has returned: a change may be being finished
    int received = 0;
};

#endif // SESSIONEND_H
