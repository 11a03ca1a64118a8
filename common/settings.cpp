// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/settings.h"

#include <QByteArray>

namespace {
// Looks the two settings up in the environment at each call, keeping nothing; a variable that is
// unset or empty gives way to the build-time default.
QString fromEnvironment(const char *name, const char *fallback)
{
    const QByteArray value = qgetenv(name);
    return value.isEmpty() ? QString::fromUtf8(fallback) : QString::fromLocal8Bit(value);
}
} // namespace

namespace Settings {
QString listHost()
{
    return fromEnvironment("VELTRAND_LIST_HOST", VELTRAND_DEFAULT_LIST_HOST);
}

QString websiteAddress()
{
    return fromEnvironment("VELTRAND_WEBSITE", VELTRAND_DEFAULT_WEBSITE);
}
} // namespace Settings
