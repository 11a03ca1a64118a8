// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TEXTS_H
#define TEXTS_H

#include <QCoreApplication>

// Every text of ours that a user sees or hears is translated in the context "MainWindow", the
// window's own: code outside the window takes its tr() from here, Texts::tr("无应答").
class Texts
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
};

#endif // TEXTS_H
