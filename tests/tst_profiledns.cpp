// SPDX-License-Identifier: GPL-3.0-or-later
// A profile's DNS settings: read from nmcli's terse output, kept as a text in the profile and read
// back, and the nmcli arguments that turn one into another.
#include "core/profiledns.h"

#include <QTest>

using ProfileDns::Family;
using ProfileDns::Settings;

// Checks ProfileDns purely as text and values, without starting nmcli: parsing terse output,
// writing the kept text and reading it back, refusing damaged kept text, and working out the
// arguments that lead from one state to another. The helper terse() builds raw output for the
// parser, while settings() builds the values the other tests start from. Each test slot runs once
// for every row of its _data slot. Declaring the metatype lets whole Settings values be stored in
// data columns.
Q_DECLARE_METATYPE(ProfileDns::Settings)

class TestProfileDns : public QObject
{
    Q_OBJECT

private slots:
    void fromTerse_data();
    void fromTerse();
    void keptText_data();
    void keptText();
    void foreignKeptTextIsRefused_data();
    void foreignKeptTextIsRefused();
    void changes_data();
    void changes();
};

namespace {
// As nmcli 1.42 prints "-t -f" ProfileDns::terseFields() for an active profile.
QByteArray terse(const QByteArray &ipv4Dns, const QByteArray &ipv6Dns, const QByteArray &inUse)
{
    // The families get different fixed values, manual, yes and 0 against auto, no and -5, so a
    // parser that mixes them up fails in fromTerse(). The text in inUse goes last and must bring
    // its own line ends.
    return "ipv4.method:manual\nipv4.dns:" + ipv4Dns
        + "\nipv4.ignore-auto-dns:yes\nipv4.dns-priority:0\n"
          "ipv6.method:auto\nipv6.dns:"
        + ipv6Dns + "\nipv6.ignore-auto-dns:no\nipv6.dns-priority:-5\n" + inUse;
}

// The method is auto for both families and the IPv4 priority 0; settings({}, false) is thus a
// profile with no DNS settings of its own.
Settings settings(const QStringList &ipv4, bool ignore4, const QStringList &ipv6 = {},
                  bool ignore6 = false, int priority6 = 0)
{
    Settings result;
    // The values are given by position: method, servers, whether automatic servers are ignored,
    // priority.
    result.ipv4 = { QStringLiteral("auto"), ipv4, ignore4, 0 };
    result.ipv6 = { QStringLiteral("auto"), ipv6, ignore6, priority6 };
    return result;
}
} // namespace

void TestProfileDns::fromTerse_data()
{
    QTest::addColumn<QByteArray>("output");
    // Where this is false, the lists in the row are mere fillers: fromTerse() returns before it
    // compares them.
    QTest::addColumn<bool>("read");
    QTest::addColumn<QStringList>("ipv4");
    QTest::addColumn<QStringList>("ipv6");
    QTest::addColumn<QStringList>("inUse");

    QTest::newRow("servers in their order, both families")
        << terse("10.0.0.54,10.0.0.53", "fd00::53",
                 "IP4.DNS[1]:10.0.0.54\nIP4.DNS[2]:10.0.0.53\n"
                 "IP6.DNS[1]:fd00::53\n")
        << true << QStringList { "10.0.0.54", "10.0.0.53" } << QStringList { "fd00::53" }
        << QStringList { "10.0.0.54", "10.0.0.53", "fd00::53" };
    // An empty value has to become an empty list, not a list with one empty server, and still
    // counts as read.
    QTest::newRow("no servers, an inactive profile")
        << terse("", "", "") << true << QStringList() << QStringList() << QStringList();
    // As "-g" and older versions print them: the colons of an IPv6 address escaped.
    QTest::newRow("escaped colons")
        << terse("", "fd00\\:\\:53,fd00\\:\\:54", "IP6.DNS[1]:fd00\\:\\:53\n") << true
        << QStringList() << QStringList { "fd00::53", "fd00::54" } << QStringList { "fd00::53" };
    // Lines are recognised by their names, so the servers in use may also precede the settings.
    QTest::newRow("the device's servers come before the profile's")
        << "IP4.DNS[1]:10.1.1.1\n" + terse("", "", "") << true << QStringList() << QStringList()
        << QStringList { "10.1.1.1" };
    // One absent setting makes the whole output unreadable; no default takes its place.
    QTest::newRow("a setting missing") << terse("", "", "").replace("ipv6.ignore-auto-dns:no\n", "")
                                       << false << QStringList() << QStringList() << QStringList();
    QTest::newRow("an IPv6 address among the IPv4 servers")
        << terse("10.0.0.53,fd00::53", "", "") << false << QStringList() << QStringList()
        << QStringList();
    // Only the IPv4 line says yes in terse(), so the replacement touches that one alone.
    QTest::newRow("not yes or no")
        << terse("", "", "").replace("ignore-auto-dns:yes", "ignore-auto-dns:maybe") << false
        << QStringList() << QStringList() << QStringList();
    QTest::newRow("an error message") << QByteArray("Error: unknown connection 'x'.\n") << false
                                      << QStringList() << QStringList() << QStringList();
}

void TestProfileDns::fromTerse()
{
    QFETCH(QByteArray, output);
    QFETCH(bool, read);
    QFETCH(QStringList, ipv4);
    QFETCH(QStringList, ipv6);
    QFETCH(QStringList, inUse);

    const auto profile = ProfileDns::fromTerse(output);
    // The result may be empty. It is dereferenced only past the early return below, which ends the
    // rows that expect a refusal.
    QCOMPARE(bool(profile), read);
    if (!read)
        return;
    // These expected values are the ones fixed in terse(); a change there has to be made here too.
    QCOMPARE(profile->settings.ipv4.method, QStringLiteral("manual"));
    QCOMPARE(profile->settings.ipv4.servers, ipv4);
    QVERIFY(profile->settings.ipv4.ignoreAuto);
    QCOMPARE(profile->settings.ipv6.method, QStringLiteral("auto"));
    QCOMPARE(profile->settings.ipv6.servers, ipv6);
    QVERIFY(!profile->settings.ipv6.ignoreAuto);
    QCOMPARE(profile->settings.ipv6.priority, -5);
    QCOMPARE(profile->inUse, inUse);
}

void TestProfileDns::keptText_data()
{
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<QString>("text");

    // The text always has six parts in this order, with semicolons between parts and commas
    // between servers. Empty lists and zero priorities are written out as well.
    QTest::newRow("three servers, automatic ones ignored")
        << settings({ "10.0.0.53", "10.0.0.54", "10.0.0.55" }, true)
        << "ipv4.dns=10.0.0.53,10.0.0.54,10.0.0.55;ipv4.ignore-auto-dns=yes;ipv4.dns-priority=0;"
           "ipv6.dns=;ipv6.ignore-auto-dns=no;ipv6.dns-priority=0";
    QTest::newRow("nothing of its own")
        << settings({}, false)
        << "ipv4.dns=;ipv4.ignore-auto-dns=no;ipv4.dns-priority=0;ipv6.dns=;ipv6.ignore-auto-dns="
           "no;ipv6.dns-priority=0";
    // The colons of IPv6 addresses are kept unescaped, unlike in some terse output.
    QTest::newRow("IPv6 with a priority")
        << settings({}, false, { "fd00::53", "fd00::54" }, true, 99)
        << "ipv4.dns=;ipv4.ignore-auto-dns=no;ipv4.dns-priority=0;ipv6.dns=fd00::53,fd00::54;"
           "ipv6.ignore-auto-dns=yes;ipv6.dns-priority=99";
}

void TestProfileDns::keptText()
{
    QFETCH(Settings, settings);
    QFETCH(QString, text);

    QCOMPARE(ProfileDns::keptText(settings), text);
    const auto back = ProfileDns::fromKeptText(text);
    QVERIFY(back);
    // The kept text carries no method, so the value read back is compared by its DNS settings
    // through sameDns().
    QVERIFY(back->sameDns(settings));
}

void TestProfileDns::foreignKeptTextIsRefused_data()
{
    QTest::addColumn<QString>("text");
    // Starts from a valid text, so each row below it, apart from the empty one, is refused for a
    // single defect.
    const QString kept = ProfileDns::keptText(settings({ "10.0.0.53" }, true));
    QTest::newRow("empty") << QString();
    // Sections 0 to 4 are the first five of six parts; ipv6.dns-priority is cut off.
    QTest::newRow("a part missing") << kept.section(';', 0, 4);
    // A repeated part is refused, rather than the later value winning over the earlier.
    QTest::newRow("a part twice") << kept + ";ipv4.dns=10.0.0.9";
    QTest::newRow("an unknown part") << kept + ";ipv4.dns-search=example";
    // QString::replace() changes the string in place, so it works on a copy and the other rows
    // still get the valid text.
    QTest::newRow("a host name") << QString(kept).replace("10.0.0.53", "dns.example");
    QTest::newRow("an IPv4 server as IPv6")
        << QString(kept).replace("ipv6.dns=", "ipv6.dns=10.0.0.9");
    QTest::newRow("a priority that is no number")
        << QString(kept).replace("ipv4.dns-priority=0", "ipv4.dns-priority=high");
}

void TestProfileDns::foreignKeptTextIsRefused()
{
    QFETCH(QString, text);
    QVERIFY(!ProfileDns::fromKeptText(text));
}

void TestProfileDns::changes_data()
{
    QTest::addColumn<Settings>("from");
    QTest::addColumn<Settings>("to");
    // Names and values alternate in one flat list, IPv4 before IPv6.
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("nothing differs")
        << settings({ "10.0.0.53" }, true) << settings({ "10.0.0.53" }, true) << QStringList();
    // ignore-auto-dns is written along with the servers although it is yes on both sides; the
    // priority, 0 on both sides, is left out.
    QTest::newRow("IPv4 servers back, in their order")
        << settings({ "114.114.114.114" }, true) << settings({ "10.0.0.54", "10.0.0.53" }, true)
        << QStringList { "ipv4.dns", "10.0.0.54,10.0.0.53", "ipv4.ignore-auto-dns", "yes" };
    // An empty value clears the list.
    QTest::newRow("both families")
        << settings({ "10.0.0.53" }, true, { "fd00::53" }, true, 99) << settings({}, false)
        << QStringList { "ipv4.dns",          "", "ipv4.ignore-auto-dns", "no",
                         "ipv6.dns",          "", "ipv6.ignore-auto-dns", "no",
                         "ipv6.dns-priority", "0" };
}

void TestProfileDns::changes()
{
    QFETCH(Settings, from);
    QFETCH(Settings, to);
    QFETCH(QStringList, arguments);
    // The order of the arguments is compared too. In the row for both families, the IPv6 priority
    // goes from 99 to 0 and is written, while the unchanged IPv4 priority is not.
    QCOMPARE(ProfileDns::changes(from, to), arguments);
}

// No application object is created, so what is tested here has to work without an event loop.
QTEST_APPLESS_MAIN(TestProfileDns)
#include "tst_profiledns.moc"
