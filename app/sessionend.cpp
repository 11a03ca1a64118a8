// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/sessionend.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
// Turns the signals that end a session into an orderly quit. The handler writes the signal's
// number into a pipe, whose notifier calls takeSignals() from the event loop; that quits the loop
// and remembers the first signal, and passOn() raises it again with its default action once the
// work is done. The pipe is shared by the whole process, so only one SessionEnd may live at a
// time, and the application object has to exist before it.
constexpr int endingSignals[] = { SIGTERM, SIGHUP, SIGINT };
int signalPipe[2] = { -1, -1 };

void writeSignal(int signal)
{
    // Only what is safe in a signal handler: one byte into a pipe that never blocks.
    const int savedErrno = errno;
    const auto number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &number, 1);
    // The interrupted code may be about to read errno, which write can change.
    errno = savedErrno;
}

const char *nameOf(int signal)
{
    switch (signal) {
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "SIGINT";
    }
}
} // namespace

SessionEnd::SessionEnd()
{
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning() << "no pipe for the signals that end a session: they end the program at once";
        return;
    }
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &SessionEnd::takeSignals);
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            [this] { loopEnded = true; });
    // Installed last, so that the handler finds the pipe open.
    struct sigaction action = {};
    action.sa_handler = writeSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : endingSignals)
        ::sigaction(signal, &action, nullptr);
}

SessionEnd::~SessionEnd()
{
    // The handlers go before the pipe is closed, or a late signal could write to a closed or
    // reused descriptor.
    for (const int signal : endingSignals)
        ::signal(signal, SIG_DFL);
    for (int &end : signalPipe) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
}

void SessionEnd::takeSignals()
{
    unsigned char number = 0;
    // Several signals may wait in the pipe; once it is empty, the non-blocking read fails and ends
    // the loop.
    while (::read(signalPipe[0], &number, 1) == 1) {
        const int signal = number;
        if (loopEnded) {
            // Quitting now would cut the wait for the change short.
            qDebug() << nameOf(signal)
                     << "while the DNS change is being finished: the program "
                        "ends after it";
        } else if (received == 0) {
            qDebug() << nameOf(signal) << "ends the program";
            // As the window's close: the event loop ends, nested ones (a box's) included.
            QCoreApplication::quit();
        }
        if (received == 0)
            received = signal;
    }
}

void SessionEnd::passOn() const
{
    if (received == 0)
        return;
    ::signal(received, SIG_DFL);
    ::raise(received);
}
