// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef FAKEPROGRAMS_H
#define FAKEPROGRAMS_H

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Puts fake programs first on PATH for as long as it lives. Each fake records the arguments of
// every call, then runs a shell body of the test's choosing.
class FakePrograms
{
public:
    FakePrograms();
    ~FakePrograms();

    // Installs `name`; `body` is shell code run after the call has been recorded.
    void install(const QString &name, const QString &body);
    // A body that prints `output`, then sleeps `delaySeconds` and exits with `exitCode`.
    static QString printing(const QByteArray &output, int exitCode = 0, double delaySeconds = 0);
    // PATH from now on holds only the fakes and these programs of the machine (linked into a
    // folder of their own), so that no other program, the real nmcli say, can be reached.
    void limitPathTo(const QStringList &tools);
    // Removes `name` again, so that the real program (if any) is found or none at all.
    void remove(const QString &name);

    // The argument vectors of all calls to `name`, oldest first.
    QList<QStringList> calls(const QString &name) const;
    // "name start" and "name end" lines of every call, in the order they happened.
    QStringList events() const;
    QString directory() const { return dir.path(); }

private:
    QTemporaryDir dir;
    QTemporaryDir toolDir;
    QByteArray savedPath;
};

#endif // FAKEPROGRAMS_H
