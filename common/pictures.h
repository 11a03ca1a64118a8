// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PICTURES_H
#define PICTURES_H

#include <QPixmap>

// The pictures compiled into the program, each read as the format it is in. A reader left to
// guess asks every image plugin there is (gif, ico, jpeg, svg...) whether it knows the file,
// which loads all of them, Qt's SVG library included, into a program that needs one at most.
namespace Pictures {
// The window icon: a globe with the letters DNS, 50 x 50, black on transparent.
QPixmap icon();
// The intro page's diagram of how a name is resolved, 1234 x 529.
QPixmap diagram();
} // namespace Pictures

#endif // PICTURES_H
