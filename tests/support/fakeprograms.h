// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef FAKEPROGRAMS_H
#define FAKEPROGRAMS_H

#include <QByteArray>
#include <QList>
#include <QMap>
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
    // Installs tests/fakes/ping, which answers from `answers`: "PATTERN SUMMARY [REPLIES]"
    // lines, the first whose shell pattern matches the address giving its min/avg/max/mdev ("-":
    // no reply) and how many of its three echo requests were answered (all when left out); an
    // address that none matches gets no reply. It waits `delaySeconds` at its end.
    // `first` is shell code that runs before the answer, with the address in $address, and may
    // end the call its own way.
    void installPing(const QStringList &answers, double delaySeconds = 0,
                     const QString &first = {});
    // Installs tests/fakes/nmcli, whose profiles are `listing`, as `nmcli con show` lists them:
    // the profile lookup finds there what each device runs. Each entry of `steps` ("show", the
    // lookup's device call, "read", "mod" or "up") is shell code that runs first in that step and
    // may end it.
    void installNmcli(const QByteArray &listing, const QMap<QString, QString> &steps = {});
    // What the lookup's device call prints in place of what the listing gives; null: the listing.
    void setNmcliDevice(const QByteArray &output);
    // Replaces the shell code that runs first in the fake nmcli's `step`; empty: none.
    void setNmcliStep(const QString &step, const QString &code);
    // PATH from now on holds only the fakes and these programs of the machine (linked into a
    // folder of their own), so that no other program, the real nmcli say, can be reached.
    void limitPathTo(const QStringList &tools);
    // Removes `name` again, so that the real program (if any) is found or none at all.
    void remove(const QString &name);

    // Whether the `name` that PATH gives is a fake of this kind: a copy of a test that its
    // parent started checks it before it runs anything over the public built-in servers.
    static bool firstOnPath(const QString &name);

    // The argument vectors of all calls to `name`, oldest first.
    QList<QStringList> calls(const QString &name) const;
    // "name start" and "name end" lines of every call, in the order they happened.
    QStringList events() const;
    QString directory() const { return dir.path(); }

private:
    void write(const QString &name, const QByteArray &contents);

    QTemporaryDir dir;
    QTemporaryDir toolDir;
    QByteArray savedPath;
};

#endif // FAKEPROGRAMS_H
