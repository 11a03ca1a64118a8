// SPDX-License-Identifier: GPL-3.0-or-later
#include "drivenprogram.h"

#include "processes.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTest>

#include <csignal>

void DrivenProgram::run(const QString &events, const QString &closeWhen, int timeoutMs)
{
    start(events, closeWhen);
    wait(timeoutMs);
}

void DrivenProgram::start(const QString &events, const QString &closeWhen)
{
    QProcessEnvironment env = environment;
    QString preload = QStringLiteral(VELTRAND_LOOPBACK_DNS);
    if (!driver.isEmpty()) {
        preload.prepend(driver + QLatin1Char(':'));
        env.insert(QStringLiteral("VELTRAND_DRIVER_EVENTS"), events);
        env.insert(QStringLiteral("VELTRAND_DRIVER_CLOSE_WHEN"), closeWhen);
    }
    env.insert(QStringLiteral("LD_PRELOAD"), preload);
    // A sanitizer build wants its runtime first among the libraries; the preloaded ones come
    // first here.
    if (env.contains(QStringLiteral("ASAN_OPTIONS")))
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS"))
                       + QStringLiteral(":verify_asan_link_order=0"));

    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // A file, not a pipe: the keeper may write after the program's own process has ended.
    process.setStandardOutputFile(scratch.filePath(QStringLiteral("output")));
    process.start(program, arguments);
    // Found at once: the program forks it first, and once the program has gone, the keeper is
    // nobody's child of its.
    if (process.waitForStarted())
        keeperPid();
}

qint64 DrivenProgram::keeperPid()
{
    const auto found = [this] {
        const QList<qint64> children = Processes::childrenOf(pid());
        for (const qint64 child : children) {
            QFile comm(QStringLiteral("/proc/%1/comm").arg(child));
            if (comm.open(QIODevice::ReadOnly) && comm.readAll() == "veltrand-keeper\n")
                keeper = child;
        }
        return keeper != 0;
    };
    if (keeper == 0 && pid() > 0 && !QTest::qWaitFor(found, 5000))
        return 0;
    return keeper;
}

void DrivenProgram::wait(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // It may have ended already, while the test waited for something else.
    finished = process.state() == QProcess::NotRunning
        || process.waitForFinished(int(deadline.remainingTime()));
    if (!finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    if (keeper != 0) {
        finished = QTest::qWaitFor([this] { return !Processes::running(keeper); },
                                   int(deadline.remainingTime()))
            && finished;
        if (Processes::running(keeper))
            ::kill(pid_t(keeper), SIGKILL);
    }
    exitStatus = process.exitStatus();
    exitCode = process.exitCode();
    output = outputSoFar();
}

QString DrivenProgram::outputSoFar() const
{
    QFile file(scratch.filePath(QStringLiteral("output")));
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}
