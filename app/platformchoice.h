// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PLATFORMCHOICE_H
#define PLATFORMCHOICE_H

#include <QByteArray>
#include <QList>
#include <QStringList>

// Which of Qt's platforms the program runs on, chosen before the application object exists. DTK
// draws its own frame only on X, so an X display is preferred; DTK's X plugin must never be loaded
// without one, for it crashes where Qt's own plugin would fail cleanly.
namespace PlatformChoice {
// What the session offers.
struct Session
{
    QByteArray requested; // QT_QPA_PLATFORM as the user set it
    bool x = false; // an X display answers
    bool wayland = false; // a Wayland display answers
    bool dxcb = false; // DTK's X platform plugin is installed
    // The names of Qt's platform plugins installed here, read only where the user asked for
    // platforms: reading them takes a millisecond.
    QList<QByteArray> plugins;
};

enum class Action {
    LoadDxcb, // DTK's X plugin, or Qt's xcb where DTK does not take it after all
    Use, // QT_QPA_PLATFORM set to `platform`
    Fail, // no display at all: say so and end
};

struct Choice
{
    Action action;
    QByteArray platform;
    QStringList leftOut; // a line for standard error for each entry of the request left out
};

// The user's request, as far as it can work here: a list keeps the entries whose plugin is
// installed and whose display answers. Otherwise X before Wayland.
Choice choose(const Session &session);

// Reads the environment and asks the displays it names whether they answer.
Session probeSession();

// Chooses and prepares the platform; false, after a message on stderr, when there is no display.
bool prepare();
} // namespace PlatformChoice

#endif // PLATFORMCHOICE_H
