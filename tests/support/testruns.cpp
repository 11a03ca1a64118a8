// SPDX-License-Identifier: GPL-3.0-or-later
#include "testruns.h"

#include "controls.h"
#include "list/multilistitem.h"
#include "list/multilistview.h"
#include "mainwindowprobe.h"

#include <QPushButton>
#include <QTest>

#include <functional>

QStringList builtInServers()
{
    return { "114.114.114.114", "114.114.115.115", "223.5.5.5", "223.6.6.6", "112.124.47.27" };
}

// Three echo requests, each waiting one second at most for its reply; "--" ends the options, so
// that an address is never read as one.
QStringList pingArguments(const QString &address)
{
    return { "-W", "1", "-c", "3", "--", address };
}

QStringList loopbackServers(int count)
{
    QStringList servers;
    for (int i = 1; i <= count; ++i)
        servers << QStringLiteral("127.0.0.%1").arg(i);
    return servers;
}

QByteArray pingOutput(const QString &summary, int replies)
{
    QByteArray output = "PING 192.0.2.1 (192.0.2.1) 56(84) bytes of data.\n\n"
                        "--- 192.0.2.1 ping statistics ---\n";
    // The failure value takes precedence over `replies`. No "rtt" line follows, as ping prints
    // none when nothing was answered.
    if (summary == QLatin1String("000/999/999/0"))
        return output + "3 packets transmitted, 0 received, 100% packet loss, time 2003ms\n";
    // The loss as iputils writes it: 66.6667% for one reply of three.
    const QByteArray loss = QByteArray::number((3 - replies) * 100.0 / 3, 'g', 6);
    // Two replies of three give (3 - 2) * 100 / 3, written "33.3333"; three give "0".
    return output + "3 packets transmitted, " + QByteArray::number(replies) + " received, " + loss
        + "% packet loss, time 2003ms\n" + "rtt min/avg/max/mdev = " + summary.toUtf8() + " ms\n";
}

// Relies on the click itself setting testing(): where it is still false after the click, the wait
// ends at once and the result is true.
bool runToEnd(MainWindow &window, int timeoutMs)
{
    const MainWindowProbe probe(window);
    Controls(window).start->click();
    return QTest::qWaitFor([&] { return !probe.testing(); }, timeoutMs);
}

// A row of another kind stays in the list as null, so that an index here is the row's position in
// the window; callers must check for null. A window without a list gives no rows.
QList<MultiListItem *> rowsOf(const QWidget &window)
{
    QList<MultiListItem *> rows;
    if (const auto *list = window.findChild<MultiListView *>()) {
        const auto shown = list->rows();
        for (Dtk::Widget::DSimpleListItem *row : shown)
            rows << qobject_cast<MultiListItem *>(row);
    }
    return rows;
}

namespace {
// What `text` makes of each row, top to bottom; an empty text for a row of another kind.
QStringList eachRow(const QWidget &window,
                    const std::function<QString(const MultiListItem &)> &text)
{
    QStringList texts;
    for (const MultiListItem *row : rowsOf(window))
        texts << (row ? text(*row) : QString());
    return texts;
}
} // namespace

QStringList rowTexts(const QWidget &window)
{
    return eachRow(window, [](const MultiListItem &row) { return row.resultText; });
}

QStringList rowLines(const QWidget &window)
{
    return eachRow(window, [](const MultiListItem &row) {
        return row.dnsAddress + QLatin1Char('|') + row.resultText;
    });
}

QStringList rowAddresses(const QWidget &window)
{
    return eachRow(window, [](const MultiListItem &row) { return row.dnsAddress; });
}

// Built with the same separator as rowLines(), so that the two lists can be compared directly.
QStringList untestedLines(const QStringList &servers)
{
    QStringList lines;
    for (const QString &server : servers)
        lines << server + QStringLiteral("|待测试");
    return lines;
}

// Several best rows give an empty text just as none does, so a test that expects an address also
// checks that only one row is marked. The row cannot be null here, because bestRows() passes over
// those.
QString bestAddress(const QWidget &window)
{
    const QList<int> best = bestRows(window);
    return best.size() == 1 ? rowsOf(window).at(best.first())->dnsAddress : QString();
}

// Goes by the colour flag of each row, not by the window's own record of the best server; the
// numbers are positions in rowsOf(), counted from 0.
QList<int> bestRows(const QWidget &window)
{
    QList<int> best;
    const QList<MultiListItem *> rows = rowsOf(window);
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i) && rows.at(i)->useColor)
            best << i;
    }
    return best;
}
