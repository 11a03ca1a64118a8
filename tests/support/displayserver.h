// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef DISPLAYSERVER_H
#define DISPLAYSERVER_H

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

// A display of the test's own for the program, which the test can take away as a crash or the
// end of a session does: a virtual X server or a headless Weston, a Wayland compositor.
class DisplayServer
{
public:
    enum Kind { X, Wayland };

    // Starts one; `error` says why it could not, `missing` what is not installed for it.
    explicit DisplayServer(Kind kind);
    ~DisplayServer();
    DisplayServer(const DisplayServer &) = delete;
    DisplayServer &operator=(const DisplayServer &) = delete;

    QString error;
    QString missing;

    // Points a program's platform at this display.
    void addTo(QProcessEnvironment &environment) const;
    // Gone at once, with SIGKILL: its clients' connections break.
    void kill();

private:
    bool startX();
    bool startWayland();

    Kind kind;
    QProcess server;
    QString name; // ":N", or the Wayland socket's name
};

#endif // DISPLAYSERVER_H
