// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakeprograms.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

// Writes bash scripts into a temporary folder at the front of PATH and reads back what they
// recorded. That folder is the whole link between test and fakes: install() puts a script there
// that logs to "events" and "NAME.calls" beside it, the ping and nmcli setters leave their
// settings there as small files, and calls() and events() parse the logs. PATH belongs to the
// whole process, so objects that overlap have to be destroyed in reverse order.
FakePrograms::FakePrograms()
    : savedPath(qgetenv("PATH"))
{
    QVERIFY(dir.isValid());
    qputenv("PATH", QFile::encodeName(dir.path()) + ':' + savedPath);
}

FakePrograms::~FakePrograms()
{
    qputenv("PATH", savedPath);
}

// The installed scripts run dirname through PATH, so `tools` has to include it. Tools are looked
// up before PATH is narrowed, so a second call would not find a new one.
void FakePrograms::limitPathTo(const QStringList &tools)
{
    for (const QString &tool : tools) {
        const QString path = QStandardPaths::findExecutable(tool);
        QVERIFY2(!path.isEmpty(), qPrintable(tool));
        QVERIFY(QFile::link(path, QDir(toolDir.path()).filePath(tool)));
    }
    qputenv("PATH", QFile::encodeName(dir.path() + QLatin1Char(':') + toolDir.path()));
}

// The EXIT trap writes the "end" line even when the body calls exit, but not after SIGKILL, nor if
// the body sets an EXIT trap of its own. Both arguments go into one arg() call, so a "%1" inside
// the body stays as it is. Installing a name again replaces the script while its records go on
// growing.
void FakePrograms::install(const QString &name, const QString &body)
{
    // Arguments are written one per line, each call closed by an ASCII unit separator line.
    const QString script = QStringLiteral("#!/bin/bash\n"
                                          "here=$(dirname \"$0\")\n"
                                          "echo \"%1 start\" >> \"$here/events\"\n"
                                          "trap 'echo \"%1 end\" >> \"$here/events\"' EXIT\n"
                                          "printf '%s\\n' \"$@\" >> \"$here/%1.calls\"\n"
                                          "printf '\\037\\n' >> \"$here/%1.calls\"\n"
                                          "%2\n")
                               .arg(name, body);
    QFile file(dir.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(script.toUtf8());
    // Closed before anything can run it: Linux refuses to execute a file that is open for writing.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString FakePrograms::printing(const QByteArray &output, int exitCode, double delaySeconds)
{
    // Each single quote closes the string, adds an escaped quote and opens it again: it's becomes
    // 'it'\''s'.
    QString body
        = QStringLiteral("printf '%s' '%1'\n")
              .arg(QString::fromUtf8(output).replace(QLatin1Char('\''), QStringLiteral("'\\''")));
    if (delaySeconds > 0)
        body += QStringLiteral("sleep %1\n").arg(delaySeconds);
    return body + QStringLiteral("exit %1").arg(exitCode);
}

void FakePrograms::write(const QString &name, const QByteArray &contents)
{
    QFile file(dir.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
}

void FakePrograms::installPing(const QStringList &answers, double delaySeconds,
                               const QString &first)
{
    // Removed so that code from an earlier installation does not stay behind.
    if (first.isEmpty())
        QFile::remove(dir.filePath(QStringLiteral("ping.first")));
    else
        write(QStringLiteral("ping.first"), first.toUtf8() + '\n');
    QStringList lines = answers;
    if (delaySeconds > 0)
        lines << QStringLiteral("delay %1").arg(delaySeconds);
    write(QStringLiteral("ping.answers"),
          (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    // Sourced, not run as a program, so it shares the arguments, $here and the EXIT trap of the
    // installed script.
    install(QStringLiteral("ping"),
            QStringLiteral(". '%1/ping'").arg(QLatin1String(VELTRAND_TEST_FAKES)));
}

void FakePrograms::installNmcli(const QByteArray &listing, const QMap<QString, QString> &steps)
{
    write(QStringLiteral("nmcli.listing"), listing);
    // A step that `steps` leaves out yields an empty string, which clears its old file.
    for (const QString &step : { QStringLiteral("show"), QStringLiteral("read"),
                                 QStringLiteral("mod"), QStringLiteral("up") })
        setNmcliStep(step, steps.value(step));
    install(QStringLiteral("nmcli"),
            QStringLiteral(". '%1/nmcli'").arg(QLatin1String(VELTRAND_TEST_FAKES)));
}

void FakePrograms::setNmcliDevice(const QByteArray &output)
{
    // Empty but not null is a setting too: it writes an empty file.
    if (output.isNull())
        QFile::remove(dir.filePath(QStringLiteral("nmcli.device")));
    else
        write(QStringLiteral("nmcli.device"), output);
}

void FakePrograms::setNmcliStep(const QString &step, const QString &code)
{
    const QString name = QStringLiteral("nmcli.") + step;
    if (code.isEmpty())
        QFile::remove(dir.filePath(name));
    else
        write(name, code.toUtf8() + '\n');
}

void FakePrograms::remove(const QString &name)
{
    QFile::remove(dir.filePath(name));
}

bool FakePrograms::firstOnPath(const QString &name)
{
    QFile file(QStandardPaths::findExecutable(name));
    // Looks for a piece of the text that install() writes, so the two have to change together.
    return file.open(QIODevice::ReadOnly)
        && file.readAll().contains(QStringLiteral("\"$here/%1.calls\"").arg(name).toUtf8());
}

QList<QStringList> FakePrograms::calls(const QString &name) const
{
    QFile file(dir.filePath(name + QStringLiteral(".calls")));
    QList<QStringList> result;
    if (!file.open(QIODevice::ReadOnly))
        return result;
    QStringList current;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // The lines "-c", "3", separator become one call { "-c", "3" }. A call without arguments
        // gives one empty string, since printf still prints a line. What follows the last
        // separator is dropped.
        if (line == QLatin1String("\x1f")) {
            result << current;
            current.clear();
        } else {
            current << line;
        }
    }
    return result;
}

QStringList FakePrograms::events() const
{
    QFile file(dir.filePath(QStringLiteral("events")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
