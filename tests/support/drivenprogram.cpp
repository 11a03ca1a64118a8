// SPDX-License-Identifier: GPL-3.0-or-later
#include "drivenprogram.h"

void DrivenProgram::run(const QString &events, const QString &closeWhen, int timeoutMs)
{
    QProcessEnvironment env = environment;
    env.insert(QStringLiteral("LD_PRELOAD"),
               driver + QLatin1Char(':') + QStringLiteral(VELTRAND_LOOPBACK_DNS));
    env.insert(QStringLiteral("VELTRAND_DRIVER_EVENTS"), events);
    env.insert(QStringLiteral("VELTRAND_DRIVER_CLOSE_WHEN"), closeWhen);
    // A sanitizer build wants its runtime first among the libraries; the driver comes first here.
    if (env.contains(QStringLiteral("ASAN_OPTIONS")))
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS"))
                       + QStringLiteral(":verify_asan_link_order=0"));

    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, QStringList());
    finished = process.waitForFinished(timeoutMs);
    if (!finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    exitStatus = process.exitStatus();
    exitCode = process.exitCode();
    output = QString::fromLocal8Bit(process.readAll());
}
