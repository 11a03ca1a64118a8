// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/clientlocale.h"

QProcessEnvironment clientEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // gettext prefers LANGUAGE to the locale unless the locale is plain C, which would turn every
    // name beyond ASCII into question marks.
    environment.remove(QStringLiteral("LANGUAGE"));
    return environment;
}
