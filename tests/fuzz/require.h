// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef REQUIRE_H
#define REQUIRE_H

#include <QString>

#include <cstdio>
#include <cstdlib>

// A property of a fuzz target's result: when it does not hold, the target aborts, and libFuzzer
// keeps the input that broke it.
inline void require(bool holds, const char *property, const QString &result)
{
    if (holds)
        return;
    std::fprintf(stderr, "property broken: %s; result \"%s\"\n", property,
                 result.toUtf8().constData());
    std::abort();
}

#endif // REQUIRE_H
