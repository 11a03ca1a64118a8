// SPDX-License-Identifier: GPL-3.0-or-later
#include "eventcounter.h"

// Counts through an event filter that returns false, so Qt goes on delivering each event.
EventCounter::EventCounter(QEvent::Type type, QObject *watched)
    : counted(type)
{
    watched->installEventFilter(this);
}

bool EventCounter::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == counted)
        ++seen;
    return false;
}
