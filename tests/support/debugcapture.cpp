// SPDX-License-Identifier: GPL-3.0-or-later
#include "debugcapture.h"

namespace {
// Sends Qt's messages through a static handler that finds the capture by this one pointer, so two
// captures must not overlap.
DebugCapture *active = nullptr;
}

DebugCapture::DebugCapture()
    : previous(qInstallMessageHandler(&DebugCapture::handler))
{
    active = this;
}

DebugCapture::~DebugCapture()
{
    active = nullptr;
    qInstallMessageHandler(previous);
}

void DebugCapture::handler(QtMsgType type, const QMessageLogContext &context,
                           const QString &message)
{
    if (active && type == QtDebugMsg)
        active->captured << message;
    // Captured debug lines are passed on as well.
    if (active && active->previous)
        active->previous(type, context, message);
}
