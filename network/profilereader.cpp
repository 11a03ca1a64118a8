// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/profilereader.h"

#include "core/clientlocale.h"
#include "network/childguard.h"
#include "network/networkmanagerbus.h"

#include <QProcess>

// Reads one profile's DNS state in two steps and hands it to a handler. read() creates the reader
// and runs nmcli; only if its output gives a profile does it ask NetworkManagerBus for the kept
// settings. A failure in the first step delivers a state without a profile, while a failure in the
// second still delivers the profile, with `keptError` set. Each path ends in finish(), which
// passes the state on and deletes the reader.
ProfileReader::ProfileReader(QObject *owner)
    : QObject(owner)
{
}

ProfileReader::~ProfileReader()
{
    const QList<QProcess *> processes
        = findChildren<QProcess *>(QString(), Qt::FindDirectChildrenOnly);
    for (QProcess *process : processes)
        discardProcess(process);
}

void ProfileReader::read(QObject *owner, const QString &uuid, int timeLimitMs, const Handler &done)
{
    auto *reader = new ProfileReader(owner);
    auto *process = new QProcess(reader);
    process->setProcessEnvironment(clientEnvironment());
    auto *step = new ChildGuard(process, QStringLiteral("nmcli con show UUID"));
    connect(process, &QProcess::errorOccurred, reader,
            [reader, step, done](QProcess::ProcessError error) {
                // Other errors are followed by finished(), whose handler reports them; going on
                // here would call finish() twice.
                if (error != QProcess::FailedToStart)
                    return;
                ProfileState state;
                state.reading = step->startFailure();
                reader->finish(state, done);
            });
    connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), reader,
            [reader, process, step, uuid, done](int exitCode, QProcess::ExitStatus status) {
                ProfileState state;
                state.reading = step->end(exitCode, status);
                if (state.reading.succeeded())
                    state.profile = ProfileDns::fromTerse(process->readAllStandardOutput());
                // Covers both a failed nmcli and output that could not be read as a profile;
                // `reading` tells the two apart.
                if (!state.profile) {
                    reader->finish(state, done);
                    return;
                }
                auto *bus = new NetworkManagerBus(reader);
                bus->readUserData(uuid, NetworkManagerBus::keptDnsKey(),
                                  [reader, state, done](const NetworkManagerBus::Answer &answer,
                                                        const QString &value) mutable {
                                      state.keptError = answer.error;
                                      // An empty value means nothing is kept, so `kept` stays
                                      // empty without that being an error.
                                      if (answer.ok() && !value.isEmpty())
                                          state.kept = ProfileDns::fromKeptText(value);
                                      reader->finish(state, done);
                                  });
            });
    step->start(QStringLiteral("nmcli"),
                { QStringLiteral("-t"), QStringLiteral("-f"), ProfileDns::terseFields(),
                  QStringLiteral("con"), QStringLiteral("show"), uuid },
                timeLimitMs);
}

void ProfileReader::finish(const ProfileState &state, const Handler &done)
{
    // The handler opens a modal box, during which the owner, and with it this reader, may go.
    QObject *owner = parent();
    // The call is posted to the owner, not the reader, so it does not depend on the reader, which
    // is about to be deleted, and is dropped if the owner goes first.
    QMetaObject::invokeMethod(
        owner, [done, state] { done(state); }, Qt::QueuedConnection);
    deleteLater();
}
