// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/dnscheckend.h"

// A code of -1, DnsMessage::answerCode's word for no answer, would come out as Failed, so it has
// to be sifted out before the call.
DnsCheckEnd DnsCheckEnd::answer(int rcode, int elapsedMs)
{
    constexpr int noError = 0;
    constexpr int nxDomain = 3;
    constexpr int refused = 5;
    DnsCheckEnd end;
    end.rcode = rcode;
    end.elapsedMs = elapsedMs;
    if (rcode == noError || rcode == nxDomain)
        end.kind = Kind::Answered;
    else if (rcode == refused)
        end.kind = Kind::Refused;
    else
        end.kind = Kind::Failed;
    return end;
}
