// SPDX-License-Identifier: GPL-3.0-or-later
// Picking the profile UUID of one device out of the `nmcli con show | grep` output.
#include "core/connectionuuid.h"

#include <QTest>

// Feeds sample listings to ConnectionUuid::fromListing() and compares the UUID it returns for one
// device with the expected one. Qt Test pairs the two slots by the _data suffix: the data slot
// fills a table first, then the test slot runs once for each row. The rows are built in memory, so
// neither nmcli nor a network is needed. An empty expected string means that no profile may be
// picked.
class TestConnectionUuid : public QObject
{
    Q_OBJECT

private slots:
    void fromListing_data();
    void fromListing();
};

namespace {
const char header[]
    = "NAME                UUID                                  TYPE      DEVICE  \n";
// Valid lower-case UUIDs that all differ, so picking the wrong line fails the comparison.
const char first[] = "0b2f3c1e-1111-4a2b-9c3d-5e6f7a8b9c0d";
const char second[] = "7d8e9f00-2222-4b3c-8d4e-6f7a8b9c0d1e";
const char third[] = "a1b2c3d4-3333-4c5d-9e6f-7a8b9c0d1e2f";

// leftJustified() pads but does not cut, so a name longer than the column, such as a 36-character
// UUID, keeps its two blanks and only shifts the rest.
QByteArray line(const char *name, const char *uuid, const char *device)
{
    // As nmcli pads: at least two blanks after each column.
    return (QByteArray(name) + "  ").leftJustified(20, ' ')
        + QByteArray(uuid).leftJustified(38, ' ') + "ethernet  "
        + QByteArray(device).leftJustified(8, ' ') + '\n';
}
} // namespace

void TestConnectionUuid::fromListing_data()
{
    // Types and order must match the values streamed into each row; a plain string literal goes in
    // as a QString.
    QTest::addColumn<QByteArray>("listing");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("expected");

    QTest::newRow("header and one profile")
        << QByteArray(header) + line("Wired connection 1", first, "eth0") << "eth0" << first;
    QTest::newRow("two lines of the device: the first wins")
        << line("one", first, "eth0") + line("two", second, "eth0") << "eth0" << first;
    QTest::newRow("upper-case UUID")
        << line("one", "0B2F3C1E-1111-4A2B-9C3D-5E6F7A8B9C0D", "eth0") << "eth0" << QString();
    QTest::newRow("no UUID") << QByteArray("one  ethernet  eth0\n") << "eth0" << QString();
    QTest::newRow("duplicates") << QByteArray("one ") + first + " " + first + " ethernet eth0\n"
            + line("two", first, "eth0")
                                << "eth0" << first;
    // Blank-separated words: the line break does not separate them.
    QTest::newRow("UUID at a line end, glued to the next line")
        << QByteArray("one ") + first + "\nethernet eth0\n"
        << "eth0" << QString();
    // Both earlier lines contain "eth0" and would pass a grep for it, so the device has to match
    // as a whole word.
    QTest::newRow("veth0 and eth0.100 come first")
        << QByteArray(header) + line("veth", first, "veth0") + line("vlan", second, "eth0.100")
            + line("wired", third, "eth0")
        << "eth0" << third;
    QTest::newRow("only lines of other devices")
        << line("veth", first, "veth0") + line("vlan", second, "eth0.100") << "eth0" << QString();
    // "--" in the device column marks a profile without a device; the matching name must not
    // count.
    QTest::newRow("inactive profile named after the device")
        << line("eth0", first, "--") + line("eth0-static", second, "--") << "eth0" << QString();
    QTest::newRow("device name is a prefix of the device")
        << line("wired", first, "eth0") << "eth" << QString();
    QTest::newRow("header line only") << QByteArray(header) << "eth0" << QString();
    // In UTF-8 the UUID column starts at byte 12 in the header but at byte 16 in the row, so
    // header offsets cannot locate it.
    QTest::newRow("translated header")
        << QByteArray("名称      UUID                                  类型      设备  \n"
                      "有线连接 1  ")
            + first + "  ethernet  eth0  \n"
        << "eth0" << first;
    QTest::newRow("no trailing line break")
        << line("wired", first, "eth0").trimmed() << "eth0" << first;
    // The explicit length keeps the NUL in the array; without it the text would end at "x".
    QTest::newRow("text ends at a NUL byte")
        << QByteArray("x\0", 2) + line("wired", first, "eth0") << "eth0" << QString();
    QTest::newRow("empty device name") << line("wired", first, "eth0") << "" << QString();
    QTest::newRow("empty listing") << QByteArray() << "eth0" << QString();
    // Only the UUID column counts: a name may hold blanks and UUID-like words, and two profiles
    // may share a name, which nmcli would then resolve to either of them.
    QTest::newRow("name shaped like a UUID, with an inactive twin")
        << line("lab-net-5-ghz-a", first, "eth0") + line("lab-net-5-ghz-a", second, "--") << "eth0"
        << first;
    QTest::newRow("name with blanks and a UUID-like word")
        << line("office a1-b2-c3-d4-e5", first, "eth0") << "eth0" << first;
    // Both words are valid UUIDs, so taking the first one in the line would return the name.
    QTest::newRow("name is another profile's UUID")
        << line(second, first, "eth0") << "eth0" << first;
    QTest::newRow("loose shape in the UUID column")
        << line("wired", "abc-def-ghi-jkl-mno", "eth0") << "eth0" << QString();
    QTest::newRow("not hexadecimal")
        << line("wired", "0b2f3c1e-1111-4a2b-9c3d-5e6f7a8b9c0g", "eth0") << "eth0" << QString();
    // Groups of 9-3-4-4-12 still total 36 characters with four hyphens, so checking the length
    // alone would accept this.
    QTest::newRow("groups of the wrong length")
        << line("wired", "0b2f3c1e1-111-4a2b-9c3d-5e6f7a8b9c0d", "eth0") << "eth0" << QString();
    // 35 characters: nmcli would be asked to change a profile that no UUID names.
    QTest::newRow("last group one digit short")
        << line("wired", "0b2f3c1e-1111-4a2b-9c3d-5e6f7a8b9c0", "eth0") << "eth0" << QString();
    QTest::newRow("tabs between the columns")
        << QByteArray("wired\t") + first + "\tethernet\teth0\n"
        << "eth0" << first;
}

void TestConnectionUuid::fromListing()
{
    QFETCH(QByteArray, listing);
    QFETCH(QString, device);
    QFETCH(QString, expected);
    // QString equality treats null and empty alike, so either result satisfies a QString() row.
    QCOMPARE(ConnectionUuid::fromListing(listing, device), expected);
}

QTEST_APPLESS_MAIN(TestConnectionUuid)
#include "tst_connectionuuid.moc"
