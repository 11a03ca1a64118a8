// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef DTKPARTS_H
#define DTKPARTS_H

class QWidget;

// DTK names the parts of its windows after their classes ("DMainWindow",
// "DTitlebarDWindowCloseButton", "DDialogTitleLabel"), and a screen reader speaks those names as
// they stand, in place of the window's title or a label's text.
namespace DtkParts {
// Gives the title bar's buttons in `window` names a person understands and a focus mark (they
// draw none), and clears DTK's other class names in it, so that a reader falls back to the
// window's title and the parts' texts, or says nothing of them.
void makeReadable(QWidget *window);
} // namespace DtkParts

#endif // DTKPARTS_H
