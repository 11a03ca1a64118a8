// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PROCESSWATCH_H
#define PROCESSWATCH_H

#include <QList>
#include <QObject>
#include <QPointer>
#include <QProcess>

#include <functional>

// Sees every child process of this program start while it lives, whichever object owns it: a
// QProcess gets its first child object as it starts, after its program and arguments are set,
// and before the event loop turns again.
class ProcessWatch : public QObject
{
public:
    // `started` is called for each one as it starts.
    explicit ProcessWatch(std::function<void(QProcess *)> started = {});
    ~ProcessWatch() override;

    // Every process started so far, oldest first; null where it has been deleted.
    const QList<QPointer<QProcess>> &started() const { return processes; }
    // The last one started whose program is `program`; null when none.
    QProcess *last(const QString &program) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void(QProcess *)> onStart;
    QList<QPointer<QProcess>> processes;
};

#endif // PROCESSWATCH_H
