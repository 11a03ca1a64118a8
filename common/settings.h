// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SETTINGS_H
#define SETTINGS_H

#include <QString>

// The two values a site may choose: a build-time default, overridden by an environment variable.
namespace Settings {
QString listHost(); // VELTRAND_LIST_HOST
QString websiteAddress(); // VELTRAND_WEBSITE
} // namespace Settings

#endif // SETTINGS_H
