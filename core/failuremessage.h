// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef FAILUREMESSAGE_H
#define FAILUREMESSAGE_H

#include "core/dnscheckend.h"
#include "core/stepend.h"

#include <QMetaType>
#include <QNetworkReply>
#include <QString>

// What went wrong, for a user: one sentence that says what happened and what to do, and below it
// what the tool itself said, which helps an administrator.
namespace FailureMessage {
struct Message
{
    QString sentence;
    QString detail;

    bool isEmpty() const { return sentence.isEmpty(); }
    // The sentence, and the detail on a line of its own.
    QString text() const;
};

// A step of nmcli (modification or reactivation) that did not end well.
Message forStep(const StepEnd &failure);
// Why the profile lookup found nothing: its shell could not start, or nmcli failed and said why;
// empty when nmcli answered or said nothing, so that only the choice of device is left in doubt.
Message forLookup(const StepEnd &listing);
// The profile's DNS settings could not be read ("nmcli con show UUID").
Message forProfileRead(const StepEnd &reading);
// A server that answers ping but did not answer a name query: why, and that nothing was changed.
Message forDnsCheck(const DnsCheckEnd &end);
// A ping that could not be started; `errorString` is QProcess's.
Message forPingStart(const QString &errorString);

// The list download: Qt's network error and its text, and the HTTP status (0 without one).
Message forDownload(QNetworkReply::NetworkError error, const QString &errorString, int httpStatus);
Message forListTimedOut(int timeLimitMs);
Message forListTooLarge();
Message forListEmpty();
// An answer with lines, none of them an address; `firstLine` is the first.
Message forListNotAList(const QString &firstLine);
// A list taken without the lines that hold no address.
Message forListLinesLeftOut(int loaded, int leftOut, const QString &firstLine);
} // namespace FailureMessage

Q_DECLARE_METATYPE(FailureMessage::Message)

#endif // FAILUREMESSAGE_H
