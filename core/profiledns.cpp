// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/profiledns.h"

#include <QHostAddress>
#include <QMap>

namespace ProfileDns {
namespace {
// Two texts, nmcli's terse answer and the kept line, are split into maps keyed by nmcli's setting
// names, and both pass through takeDns, so the same checks hold for either. In the other
// direction, keptText and changes write Settings out under those names. Families are walked by
// index, 0 for IPv4 and 1 for IPv6: this table, protocolOf and familyOf must agree on that order.
// Methods come from nmcli's answer only, so Settings read from a kept text have them empty.
const char *const families[] = { "ipv4", "ipv6" };

// Skipping the escaping backslash and then taking the next character as it is means an escaped
// backslash cannot start another escape: "\:\:1" becomes "::1". A backslash before another
// character, or at the end, stays.
QString unescaped(const QString &value)
{
    QString result;
    result.reserve(value.size());
    for (int i = 0; i < value.size(); ++i) {
        if (value.at(i) == QLatin1Char('\\') && i + 1 < value.size()
            && (value.at(i + 1) == QLatin1Char(':') || value.at(i + 1) == QLatin1Char('\\')))
            ++i;
        result += value.at(i);
    }
    return result;
}

// Nothing for any other spelling, so that takeDns refuses it rather than reading it as "no".
std::optional<bool> flag(const QString &value)
{
    if (value == QLatin1String("yes"))
        return true;
    if (value == QLatin1String("no"))
        return false;
    return std::nullopt;
}

QString flagText(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

// Addresses of one family, comma-separated; empty for none. Nothing when one is not an address
// of that family.
std::optional<QStringList> addresses(const QString &value,
                                     QAbstractSocket::NetworkLayerProtocol want)
{
    // Splitting an empty text would give one empty part, which is no address, and a family without
    // servers would be refused.
    if (value.isEmpty())
        return QStringList();
    QStringList result;
    const QStringList parts = value.split(QLatin1Char(','));
    for (const QString &part : parts) {
        const QHostAddress address(part.trimmed());
        // Text that is no address has an unknown protocol, so this one comparison refuses it as
        // well as an address of the other family.
        if (address.protocol() != want)
            return std::nullopt;
        // Qt's own spelling, so that sameDns and changes, which compare strings, see no difference
        // between two ways of writing one address.
        result << address.toString();
    }
    return result;
}

std::optional<int> number(const QString &value)
{
    // A failed toInt gives 0, which is also a valid priority: only the flag tells them apart.
    bool ok = false;
    const int result = value.toInt(&ok);
    return ok ? std::optional<int>(result) : std::nullopt;
}

QAbstractSocket::NetworkLayerProtocol protocolOf(int family)
{
    return family == 0 ? QAbstractSocket::IPv4Protocol : QAbstractSocket::IPv6Protocol;
}

Family &familyOf(Settings &settings, int family)
{
    return family == 0 ? settings.ipv4 : settings.ipv6;
}

const Family &familyOf(const Settings &settings, int family)
{
    return family == 0 ? settings.ipv4 : settings.ipv6;
}

// The DNS parts of both families from `values` (by their nmcli names); the methods are left alone.
bool takeDns(const QMap<QString, QString> &values, Settings &settings)
{
    for (int family = 0; family < 2; ++family) {
        const QString prefix = QLatin1String(families[family]) + QLatin1Char('.');
        const QString dns = prefix + QStringLiteral("dns");
        const QString ignore = prefix + QStringLiteral("ignore-auto-dns");
        const QString priority = prefix + QStringLiteral("dns-priority");
        // A missing setting would read as an empty value, which addresses takes for "no servers".
        if (!values.contains(dns) || !values.contains(ignore) || !values.contains(priority))
            return false;
        const auto servers = addresses(values.value(dns), protocolOf(family));
        const auto ignoreAuto = flag(values.value(ignore));
        const auto dnsPriority = number(values.value(priority));
        if (!servers || !ignoreAuto || !dnsPriority)
            return false;
        // A family is written only once its three values are valid, but IPv4's is already in place
        // when IPv6's fails: callers must drop `settings` on false.
        Family &part = familyOf(settings, family);
        part.servers = *servers;
        part.ignoreAuto = *ignoreAuto;
        part.priority = *dnsPriority;
    }
    return true;
}
} // namespace

QString terseFields()
{
    return QStringLiteral("ipv4.method,ipv4.dns,ipv4.ignore-auto-dns,ipv4.dns-priority,"
                          "ipv6.method,ipv6.dns,ipv6.ignore-auto-dns,ipv6.dns-priority,"
                          "IP4.DNS,IP6.DNS");
}

std::optional<Profile> fromTerse(const QByteArray &output)
{
    QMap<QString, QString> values;
    QStringList inUse4;
    QStringList inUse6;
    const QStringList lines = QString::fromUtf8(output).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // The first colon ends the field name; those after it belong to the value, as in an IPv6
        // address.
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QString field = line.left(colon);
        const QString value = unescaped(line.mid(colon + 1));
        // The device's servers come one a line: IP4.DNS[1], IP4.DNS[2], ...
        if (field.startsWith(QLatin1String("IP4.DNS["))
            || field.startsWith(QLatin1String("IP6.DNS["))) {
            const bool four = field.at(2) == QLatin1Char('4');
            const QHostAddress address(value);
            if (address.protocol()
                != (four ? QAbstractSocket::IPv4Protocol : QAbstractSocket::IPv6Protocol))
                return std::nullopt;
            (four ? inUse4 : inUse6) << address.toString();
            continue;
        }
        values.insert(field, value);
    }
    Profile profile;
    if (!takeDns(values, profile.settings) || !values.contains(QStringLiteral("ipv4.method"))
        || !values.contains(QStringLiteral("ipv6.method")))
        return std::nullopt;
    profile.settings.ipv4.method = values.value(QStringLiteral("ipv4.method"));
    profile.settings.ipv6.method = values.value(QStringLiteral("ipv6.method"));
    // IPv4 first, whatever the order of the lines.
    profile.inUse = inUse4 + inUse6;
    return profile;
}

// Three parts a family, for one without servers
// "ipv4.dns=;ipv4.ignore-auto-dns=no;ipv4.dns-priority=0", then the same for ipv6.
QString keptText(const Settings &settings)
{
    QStringList parts;
    for (int family = 0; family < 2; ++family) {
        const Family &part = familyOf(settings, family);
        const QString prefix = QLatin1String(families[family]) + QLatin1Char('.');
        parts << prefix + QStringLiteral("dns=") + part.servers.join(QLatin1Char(','))
              << prefix + QStringLiteral("ignore-auto-dns=") + flagText(part.ignoreAuto)
              << prefix + QStringLiteral("dns-priority=") + QString::number(part.priority);
    }
    return parts.join(QLatin1Char(';'));
}

std::optional<Settings> fromKeptText(const QString &text)
{
    QMap<QString, QString> values;
    const QStringList parts = text.split(QLatin1Char(';'));
    for (const QString &part : parts) {
        const int equals = part.indexOf(QLatin1Char('='));
        // A part without "=" is refused, so an empty text, a semicolon at the end and the text of
        // nothingKept all give nothing.
        if (equals < 0 || values.contains(part.left(equals)))
            return std::nullopt;
        values.insert(part.left(equals), part.mid(equals + 1));
    }
    Settings settings;
    // takeDns needs three names for each of two families; exactly 6 in all leaves no room for an
    // unknown one.
    if (values.size() != 6 || !takeDns(values, settings))
        return std::nullopt;
    return settings;
}

QString nothingKept()
{
    return QStringLiteral("none");
}

// Equal settings give an empty list; a priority going from 0 to 50 in IPv4 alone gives just
// "ipv4.dns-priority" and "50".
QStringList changes(const Settings &from, const Settings &to)
{
    QStringList arguments;
    for (int family = 0; family < 2; ++family) {
        const Family &was = familyOf(from, family);
        const Family &will = familyOf(to, family);
        const QString prefix = QLatin1String(families[family]) + QLatin1Char('.');
        // An empty value clears the list; the setting without a value is refused.
        if (was.servers != will.servers || was.ignoreAuto != will.ignoreAuto)
            arguments << prefix + QStringLiteral("dns") << will.servers.join(QLatin1Char(','))
                      << prefix + QStringLiteral("ignore-auto-dns") << flagText(will.ignoreAuto);
        if (was.priority != will.priority)
            arguments << prefix + QStringLiteral("dns-priority") << QString::number(will.priority);
    }
    return arguments;
}

// An unknown or empty method counts as taking none.
bool takesServers(const Family &family)
{
    return family.method == QLatin1String("auto") || family.method == QLatin1String("dhcp")
        || family.method == QLatin1String("manual");
}
} // namespace ProfileDns
