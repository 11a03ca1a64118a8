// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef EVENTCOUNTER_H
#define EVENTCOUNTER_H

#include <QEvent>
#include <QObject>

// Counts the events of one type that reach `watched`, from construction on; it lets every event
// through.
class EventCounter : public QObject
{
public:
    EventCounter(QEvent::Type type, QObject *watched);

    int count() const { return seen; }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const QEvent::Type counted;
    int seen = 0;
};

#endif // EVENTCOUNTER_H
