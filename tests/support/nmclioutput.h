// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef NMCLIOUTPUT_H
#define NMCLIOUTPUT_H

#include <QString>
#include <QStringList>

// Standard output of `nmcli ARGUMENTS` (trimmed), or a text that says how it failed; for tests that
// read a profile back from the NetworkManager sandbox.
QString nmcliOutput(const QStringList &arguments);

#endif // NMCLIOUTPUT_H
