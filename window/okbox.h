// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef OKBOX_H
#define OKBOX_H

class QString;
class QWidget;

// A modal message box with one button, OK, and no default button: how the window tells the user
// something without asking anything. Made by QMessageBox's own static functions, so that it looks
// and is spoken as every other box of the program.
namespace OkBox {
void warning(QWidget *parent, const QString &title, const QString &text);
void information(QWidget *parent, const QString &title, const QString &text);
} // namespace OkBox

#endif // OKBOX_H
