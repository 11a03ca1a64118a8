// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/deviceconnection.h"

#include <QRegularExpression>
#include <QStringList>

namespace {
// nmcli's terse fields: separated by ':', a ':' or '\' within a value escaped by '\'. nmcli
// escapes nothing else, so any other backslash stands for itself.
QStringList terseFields(const QString &line)
{
    QStringList fields { QString() };
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        const QChar next = i + 1 < line.size() ? line.at(i + 1) : QChar();
        if (c == QLatin1Char('\\') && (next == QLatin1Char(':') || next == QLatin1Char('\\')))
            fields.last() += line.at(++i);
        else if (c == QLatin1Char(':'))
            fields << QString();
        else
            fields.last() += c;
    }
    return fields;
}

// "100 (connected)": the number is NetworkManager's device state, the same in every language.
DeviceConnection::Manager managerOf(const QString &state)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{1,3}) \\((.*)\\)$"));
    const QRegularExpressionMatch match = form.match(state);
    if (!match.hasMatch())
        return DeviceConnection::Manager::Unknown;
    constexpr int unmanaged = 10;
    const int number = match.captured(1).toInt();
    if (number == unmanaged)
        return DeviceConnection::Manager::None;
    if (number < unmanaged)
        return DeviceConnection::Manager::Unknown;
    // An external connection is told by its words alone: nmcli's English ones.
    if (match.captured(2).endsWith(QLatin1String("(externally)")))
        return DeviceConnection::Manager::OtherProgram;
    return DeviceConnection::Manager::NetworkManager;
}
} // namespace

DeviceConnection DeviceConnection::fromLookup(const QByteArray &output, const QString &device)
{
    DeviceConnection result;
    if (device.isEmpty())
        return result;

    static const QRegularExpression canonical(QRegularExpression::anchoredPattern(
        QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")));
    const QLatin1String stateField("GENERAL.STATE");
    const QLatin1String uuidField("GENERAL.CON-UUID");
    bool stateSeen = false;
    bool uuidSeen = false;
    // Everything up to the first NUL byte.
    const QStringList lines = QString::fromUtf8(output.constData()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QStringList fields = terseFields(line);
        if (fields.size() != 2)
            continue;
        const QString &value = fields.at(1);
        // The device's own lines come first; only the first of each counts.
        if (fields.at(0) == stateField) {
            if (!stateSeen)
                result.manager = managerOf(value);
            stateSeen = true;
        } else if (fields.at(0) == uuidField) {
            if (!uuidSeen && canonical.match(value).hasMatch())
                result.uuid = value;
            uuidSeen = true;
        } else if (fields.at(0) == QLatin1String("vpn") && value == device) {
            // An active connection, "TYPE:DEVICE": a VPN names the device it runs over.
            result.vpnOver = true;
        }
    }
    // Without a state the UUID cannot be trusted to be the device's own.
    if (result.manager == Manager::Unknown)
        result.uuid.clear();
    return result;
}
