// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef DEBUGCAPTURE_H
#define DEBUGCAPTURE_H

#include <QStringList>
#include <QtGlobal>

// Collects the debug-level lines the program writes while it lives, as the debug stream formats
// them (strings quoted, lists in parentheses).
class DebugCapture
{
public:
    DebugCapture();
    ~DebugCapture();

    QStringList lines() const { return captured; }
    void clear() { captured.clear(); }

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message);

    QStringList captured;
    QtMessageHandler previous;
};

#endif // DEBUGCAPTURE_H
