// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef MESSAGEBOXSPEECH_H
#define MESSAGEBOXSPEECH_H

class QApplication;

// Makes screen readers speak the text of every message box the program opens, whoever opens it.
// Orca speaks an alert's text only when it finds the box's labels, and for a box that opens right
// after another it often does not (it keeps what it learnt of the object that had the same
// address); the box's description it always reads. A box keeps its look, title, text and buttons.
namespace MessageBoxSpeech {
// Watches the whole application from now on; `app` owns the watcher.
void install(QApplication &app);
} // namespace MessageBoxSpeech

#endif // MESSAGEBOXSPEECH_H
