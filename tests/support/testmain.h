// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TESTMAIN_H
#define TESTMAIN_H

#include "app/application.h"
#include "app/messageboxspeech.h"

// DApplication redefines qApp in terms of its unqualified name.
DWIDGET_USE_NAMESPACE
#include <QTest>

// A QtTest main() with the program's own DTK application object, which the window needs,
// watched for message boxes as main() watches it.
#define VELTRAND_TEST_MAIN(TestClass)                                                              \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        Application app(argc, argv);                                                               \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        MessageBoxSpeech::install(app);                                                            \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }

#endif // TESTMAIN_H
