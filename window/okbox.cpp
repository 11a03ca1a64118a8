// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/okbox.h"

#include <QMessageBox>

namespace OkBox {
void warning(QWidget *parent, const QString &title, const QString &text)
{
    // Blocks in a nested event loop until the box is closed; a caller that uses its object
    // afterwards must check it still exists.
    QMessageBox::warning(parent, title, text, QMessageBox::Ok, QMessageBox::NoButton);
}

void information(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox::information(parent, title, text, QMessageBox::Ok, QMessageBox::NoButton);
}
} // namespace OkBox
