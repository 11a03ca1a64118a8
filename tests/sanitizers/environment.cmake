# SPDX-License-Identifier: GPL-3.0-or-later
# Options of the sanitizer runtimes for every test of this directory (included when
# VELTRAND_SANITIZE is on). The program started by a test inherits them.
#
# ASan:
#   fast_unwind_on_malloc=0     Qt, DTK and the X libraries have no frame pointers: the fast unwinder
#                               stops at their first frame. The slow one gives whole allocation stacks,
#                               which the suppressions need to tell a library's leak from ours.
#   detect_stack_use_after_return=1
#                               catches a callback that runs after the function whose locals it
#                               holds by reference has returned, the likely fault of queued handlers.
#   check_initialization_order=1, strict_init_order=1
#                               the resource set is registered by a static initialiser; one global
#                               must not read another that is not constructed yet.
#   intercept_tls_get_addr=0    GCC 12's runtime misreads the dynamic TLS blocks of glibc 2.36 and
#                               records nonsense bounds for them (seen: 0x1929-0x800002a2b); the leak
#                               checker's tracer then crashes at exit ("Tracer caught signal 11"),
#                               in any test that loaded a library with dynamic TLS. The heap, the
#                               stacks and static TLS are still scanned.
# LSan: the suppressions of lsan.supp, each for a leak inside a library.
# UBSan: a stack trace with every report (the build already makes each report fatal).
# Appended, so that a test keeps the environment of its own.
get_property(veltrand_tests DIRECTORY PROPERTY TESTS)
set_property(TEST ${veltrand_tests} APPEND PROPERTY ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:intercept_tls_get_addr=0"
    "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
