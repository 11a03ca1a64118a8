// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef APPLICATION_H
#define APPLICATION_H

#include <DApplication>

// The DTK application object, which makes its about dialog only when the user first asks for it
// (the ☰ menu's About): built before the window, the dialog with its widgets, its pictures and
// the SVG library its default logo needs would all be paid for before the first paint.
class Application : public Dtk::Widget::DApplication
{
public:
    using DApplication::DApplication;

protected:
    void handleAboutAction() override;
};

#endif // APPLICATION_H
