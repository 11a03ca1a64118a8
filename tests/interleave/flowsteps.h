// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef FLOWSTEPS_H
#define FLOWSTEPS_H

#include <QString>
#include <QStringList>

#include <functional>

// Sequences of what a user does and how the world answers, one readable line per step:
//   next | back | start | iface N | wait MS
//   list ok PAUSE ADDR,ADDR... | list status CODE | list cut PAUSE | list empty | list hang
//   apply yes|no DELAY | undo yes|no DELAY   (the confirmation is answered after DELAY ms)
//   ping answer|silent|crash|hang|mixed DELAY SALT   (how the following pings answer)
//   nmcli show|mod|up EXIT|crash DELAY               (how that step of the client ends)
namespace FlowSteps {
// The steps of one sequence, the same for the same seed.
QStringList random(quint64 seed);

// Cuts `steps` down to a shorter sequence for which `fails` still holds (delta debugging over
// the steps), trying at most `attempts` candidates.
QStringList shrink(const QStringList &steps, const std::function<bool(const QStringList &)> &fails,
                   int attempts);
} // namespace FlowSteps

#endif // FLOWSTEPS_H
