// SPDX-License-Identifier: GPL-3.0-or-later
#include "processwatch.h"

#include <QCoreApplication>
#include <QEvent>

// Notices processes through an event filter on the application object, which must therefore exist
// before the watch does. eventFilter() stores each new QProcess and hands it to the callback;
// last() searches that store from its newest end.
ProcessWatch::ProcessWatch(std::function<void(QProcess *)> started)
    : onStart(std::move(started))
{
    QCoreApplication::instance()->installEventFilter(this);
}

ProcessWatch::~ProcessWatch()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

QProcess *ProcessWatch::last(const QString &program) const
{
    for (auto it = processes.crbegin(); it != processes.crend(); ++it) {
        if (*it && (*it)->program() == program)
            return *it;
    }
    return nullptr;
}

bool ProcessWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ChildAdded) {
        auto *process = qobject_cast<QProcess *>(watched);
        // Further child objects of the same process raise this event again, so one already stored
        // is skipped.
        if (process && !process->program().isEmpty() && !processes.contains(process)) {
            processes << process;
            if (onStart)
                onStart(process);
        }
    }
    // False lets each event go on to its receiver; the watch only looks.
    return false;
}
