// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KEEPUNTILEXIT_H
#define KEEPUNTILEXIT_H

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELTRAND_LEAK_CHECKED
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VELTRAND_LEAK_CHECKED
#endif

#ifdef VELTRAND_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

// Marks a heap object that is left alive on purpose until the process ends, so that the leak
// checker of a sanitizer build does not count it. Deleting the object later is still fine.
inline void keepUntilExit(const void *object)
{
#ifdef VELTRAND_LEAK_CHECKED
    __lsan_ignore_object(object);
#else
    (void)object;
#endif
}

#endif // KEEPUNTILEXIT_H
