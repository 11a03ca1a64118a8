// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/changewatcher.h"

namespace {
// Borrowed, not owned: a watcher has to be replaced here before it is destroyed.
ChangeWatcher *current = nullptr;
} // namespace

void ChangeWatcher::install(ChangeWatcher *watcher)
{
    current = watcher;
}

ChangeWatcher *ChangeWatcher::installed()
{
    return current;
}
