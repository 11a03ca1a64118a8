// SPDX-License-Identifier: GPL-3.0-or-later
// Linked into every test program (veltrand_link_test), whatever its main(): before main() runs,
// the apply's check of a server is answered by a stand-in that sends nothing, so that no test,
// however it was written, can send a DNS query to a server of a list. The check's own tests turn
// to the real one on loopback (MainWindowProbe::askLoopbackServers).
#include "mainwindowprobe.h"

namespace {
struct StandInForServerChecks
{
    StandInForServerChecks() { MainWindowProbe::standInForServerChecks(); }
} standingIn;
} // namespace
