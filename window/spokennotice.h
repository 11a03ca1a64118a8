// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SPOKENNOTICE_H
#define SPOKENNOTICE_H

#include <QWidget>

// Says a short text to screen readers without being asked, as a notification that appears, and
// shows nothing on screen: it has no size and draws nothing. Orca speaks a notification the moment
// it is shown, wherever the user's focus is, and leaves the focus where it was.
class SpokenNotice : public QWidget
{
    Q_OBJECT

public:
    // Says `text` through the notice of `window`, made on first use as the window's child.
    static void say(QWidget *window, const QString &text);

private:
    explicit SpokenNotice(QWidget *window);
};

#endif // SPOKENNOTICE_H
