// SPDX-License-Identifier: GPL-3.0-or-later
// What the profile lookup's output says of one device: the profile it runs, whether NetworkManager
// manages it, and whether a VPN runs over it. The outputs are NetworkManager 1.42's.
#include "core/deviceconnection.h"

#include <QTest>

// Feeds hand-written nmcli output to DeviceConnection::fromLookup and compares the manager, UUID
// and VPN flag it returns; no program is run. Qt Test calls the data function first, then the test
// once for each row. Rows join the state and UUID lines built by the helper with "type:device"
// lines, in varying order and completeness. The enum must be registered as a metatype at global
// scope, ahead of its use as a column type.
Q_DECLARE_METATYPE(DeviceConnection::Manager)

class TestDeviceConnection : public QObject
{
    Q_OBJECT

private slots:
    void fromLookup_data();
    void fromLookup();
};

namespace {
using Manager = DeviceConnection::Manager;
// Both the helper's default and the expected value: streamed into a row as a C string, it is
// stored as a QString, which the column needs.
const char uuid[] = "c6f74804-015c-476b-b43f-33167db546e3";

// What `nmcli -t -f GENERAL.STATE,GENERAL.CON-UUID device show` prints.
QByteArray device(const char *state, const char *connection = uuid)
{
    // Starting from a QByteArray makes each + a byte-array append. The closing newline lets a row
    // add further lines directly.
    return QByteArray("GENERAL.STATE:") + state + "\nGENERAL.CON-UUID:" + connection + '\n';
}
} // namespace

void TestDeviceConnection::fromLookup_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("device");
    QTest::addColumn<Manager>("manager");
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<bool>("vpnOver");

    // Neither line is of type vpn, so eth1 being listed here must not set vpnOver.
    const QByteArray active = "802-3-ethernet:eth1\n802-3-ethernet:eth10\n";
    QTest::newRow("connected") << device("100 (connected)") + active << "eth1"
                               << Manager::NetworkManager << uuid << false;
    QTest::newRow("no active connection listed")
        << device("100 (connected)") << "eth1" << Manager::NetworkManager << uuid << false;
    // The number is 100 here too, so the words alone turn the result into OtherProgram; the UUID
    // is still reported.
    QTest::newRow("connected externally") << device("100 (connected (externally))") + active
                                          << "eth1" << Manager::OtherProgram << uuid << false;
    QTest::newRow("unmanaged") << device("10 (unmanaged)", "") + active << "eth1" << Manager::None
                               << QString() << false;
    // Managed does not mean connected: state 30 with an empty UUID still gives NetworkManager.
    QTest::newRow("disconnected") << device("30 (disconnected)", "") + active << "eth1"
                                  << Manager::NetworkManager << QString() << false;
    QTest::newRow("activating") << device("70 (connecting (getting IP configuration))") << "eth1"
                                << Manager::NetworkManager << uuid << false;
    // The number is the same in every language; only the external words are nmcli's English.
    QTest::newRow("state in other words")
        << device("100 (已连接)") << "eth1" << Manager::NetworkManager << uuid << false;
    // The VPN line comes first, so the ethernet line for eth1 after it must not clear the flag.
    QTest::newRow("VPN over the device") << device("100 (connected)") + "vpn:eth1\n" + active
                                         << "eth1" << Manager::NetworkManager << uuid << true;
    QTest::newRow("VPN over a device of another name")
        << device("100 (connected)") + "vpn:eth10\n" + active << "eth1" << Manager::NetworkManager
        << uuid << false;
    // One name starts with eth1, the other ends with it: a substring search would wrongly report a
    // VPN.
    QTest::newRow("VPN over a device whose name holds the device's")
        << device("100 (connected)") + "vpn:eth1.100\nvpn:veth1\n"
        << "eth1" << Manager::NetworkManager << uuid << false;
    // The output holds eth1\:0. Splitting at every colon would leave "eth1\", so the escape has to
    // be undone before names are compared.
    QTest::newRow("escaped colon in a device name")
        << device("100 (connected)") + "vpn:eth1\\:0\n"
        << "eth1:0" << Manager::NetworkManager << uuid << true;
    // Dropping the first backslash would yield type vpn; in the second line the escaped colon
    // separates nothing, so there is no device field.
    QTest::newRow("backslash before a letter, which nmcli never escapes")
        << device("100 (connected)") + "\\vpn:eth1\nvpn\\:eth1\n"
        << "eth1" << Manager::NetworkManager << uuid << false;
    QTest::newRow("only the first state and UUID count")
        << device("100 (connected)")
            + device("10 (unmanaged)", "0b2f3c1e-1111-4a2b-9c3d-5e6f7a8b9c0d")
        << "eth1" << Manager::NetworkManager << uuid << false;
    // A rejected UUID comes back empty but leaves the manager, read from the state, untouched.
    QTest::newRow("upper-case UUID")
        << device("100 (connected)", "C6F74804-015C-476B-B43F-33167DB546E3") << "eth1"
        << Manager::NetworkManager << QString() << false;
    QTest::newRow("UUID one digit short")
        << device("100 (connected)", "c6f74804-015c-476b-b43f-33167db546e") << "eth1"
        << Manager::NetworkManager << QString() << false;
    // The first 36 characters are a valid UUID, so matching only the start would accept it.
    QTest::newRow("UUID with more after it")
        << device("100 (connected)", "c6f74804-015c-476b-b43f-33167db546e3:x") << "eth1"
        << Manager::NetworkManager << QString() << false;
    // Without the device's state, nothing says the UUID is its own.
    QTest::newRow("UUID without a state") << QByteArray("GENERAL.CON-UUID:") + uuid + '\n'
                                          << "eth1" << Manager::Unknown << QString() << false;
    QTest::newRow("state not a number")
        << device("connected") << "eth1" << Manager::Unknown << QString() << false;
    // Zero parses as a number, yet it counts as Unknown, and the valid UUID is dropped with it.
    QTest::newRow("unknown state")
        << device("0 (unknown)") << "eth1" << Manager::Unknown << QString() << false;
    QTest::newRow("the old listing")
        << QByteArray("NAME   UUID                                  TYPE      DEVICE\n"
                      "wired  ")
            + uuid + "  ethernet  eth1\n"
        << "eth1" << Manager::Unknown << QString() << false;
    QTest::newRow("nmcli's help") << QByteArray("Usage: nmcli device show { ARGUMENTS | help }\n")
                                  << "eth1" << Manager::Unknown << QString() << false;
    // The explicit length keeps the NUL in the array; the valid state after it must go unread.
    QTest::newRow("text ends at a NUL byte") << QByteArray("x\0", 2) + device("100 (connected)")
                                             << "eth1" << Manager::Unknown << QString() << false;
    QTest::newRow("empty output") << QByteArray() << "eth1" << Manager::Unknown << QString()
                                  << false;
    // An empty name would equal the empty field of "vpn:", so it yields Unknown despite a valid
    // state.
    QTest::newRow("empty device name") << device("100 (connected)") + "vpn:\n"
                                       << "" << Manager::Unknown << QString() << false;
}

void TestDeviceConnection::fromLookup()
{
    QFETCH(QByteArray, output);
    QFETCH(QString, device);
    QFETCH(Manager, manager);
    QFETCH(QString, uuid);
    QFETCH(bool, vpnOver);

    // QCOMPARE returns at the first mismatch, so a wrong manager hides the other two results of
    // that row.
    const DeviceConnection connection = DeviceConnection::fromLookup(output, device);
    QCOMPARE(connection.manager, manager);
    QCOMPARE(connection.uuid, uuid);
    QCOMPARE(connection.vpnOver, vpnOver);
}

QTEST_APPLESS_MAIN(TestDeviceConnection)
#include "tst_deviceconnection.moc"
