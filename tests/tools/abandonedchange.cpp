// SPDX-License-Identifier: GPL-3.0-or-later
// Not a test: plays the program that begins a change of a profile and is killed in the middle of
// it, so that tst_changekeeper sees what the keeper does then. It makes the keeper as the program
// does, tells it of a change of the profile "keeper-test" and of one step, the program "step"
// from PATH, says "told the keeper" and waits to be killed.
//   veltrand_abandonedchange STEP_TIME_LIMIT_MS [ended]   "ended": the step was the last and
//                                                         the change had ended first
#include "app/changekeeper.h"
#include "core/changewatcher.h"

#include <QByteArray>

#include <spawn.h>
#include <unistd.h>

extern char **environ;

int main(int argc, char *argv[])
{
    const int limitMs = argc > 1 ? QByteArray(argv[1]).toInt() : 0;
    const bool ended = argc > 2 && QByteArray(argv[2]) == "ended";
    ChangeKeeper::start(argc, argv);
    ChangeWatcher *watcher = ChangeWatcher::installed();
    if (!watcher)
        return 2;
    watcher->begun(QStringLiteral("keeper-test"), limitMs);
    char program[] = "step";
    char *arguments[] = { program, nullptr };
    pid_t step = 0;
    if (::posix_spawnp(&step, program, nullptr, nullptr, arguments, environ) != 0)
        return 2;
    watcher->stepStarted(step);
    if (ended)
        watcher->ended();
    const char told[] = "told the keeper\n";
    if (::write(STDOUT_FILENO, told, sizeof told - 1) < 0)
        return 2;
    for (;;)
        ::pause();
}
