// SPDX-License-Identifier: GPL-3.0-or-later
// The program's required shape, in one place: the form and its names, places, layout values and
// texts, the pictures, the meta-objects, and the run state and bookkeeping the window keeps (its
// servers, results, processes and connections) after construction and after each flow. The
// other tests see the window as a user does; a change to one of MainWindow's members meets its
// check here.
#include "applybench.h"
#include "eventcounter.h"
#include "fakeprograms.h"
#include "list/multilistitem.h"
#include "list/multilistview.h"
#include "listserver.h"
#include "mainwindowprobe.h"
#include "messageboxanswerer.h"
#include "network/networkutils.h"
#include "processes.h"
#include "testmain.h"
#include "testruns.h"
#include "window/mainwindow.h"
#include "window/mainwindowform.h"

#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QMetaMethod>
#include <QNetworkAccessManager>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QtEndian>

// Builds the window again in nearly every test and compares its private members, objects and lists
// with values written out here. One table of form objects serves three tests: it supplies the rows
// of the placement test, the names for the layout values and the expected size of the form record.
// The flow tests put fake ping and nmcli programs in place, press the window's buttons and then
// count what was recorded: processes, results, readings and connections. The refusal test works
// the other way round, with a prepared state, a copy of the records, a press, and a comparison
// with the copy.
class TestConformance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls a function ending in _data first and then runs the test of that name once for
    // each row. The names must match exactly, and the columns are fetched by name and type.
    void formObjects_data();
    void formObjects();
    void formRecord();
    void layoutValues();
    void textsAfterConstruction_data();
    void textsAfterConstruction();
    void introText();
    void pictures();
    void pictureFiles();
    void stateAfterConstruction();
    void pagesLeaveRunStateAlone();
    void rowOperationsSkipForeignRows();
    void metaObjects();

    // The bookkeeping of the flows.
    void runBookkeeping();
    void failedStartBookkeeping();
    void resetBookkeeping();
    void downloadBookkeeping();
    void applyRecordsLookup_data();
    void applyRecordsLookup();
    void refusalsRecordNothing_data();
    void refusalsRecordNothing();
};

namespace {
// The parent layout (or widget) of each form object, and its position there.
struct Placement
{
    // The object name, by which findChild finds the object in a built window. It is also the tag
    // of the test row.
    const char *name;
    const char *className;
    // Names a layout, a stacked widget or a plain widget. formObjects picks its check by which of
    // these the container turns out to be.
    const char *container;
    // The index within a layout or a stack. It is -1 where the container has no index to offer, as
    // for the one layout of a widget, and no check reads it then.
    int position;
};

// A new form object needs a row here and an entry in formRecord, which compares the two counts.
// The spacer before next_Intro_Btn has no row, because a QSpacerItem is no QObject and cannot be
// found by name. It still takes index 0, so the button stands at 1.
const Placement placements[] = {
    { "centralWidget", "QWidget", "MainWindow", -1 },
    { "horizontalLayout", "QHBoxLayout", "centralWidget", -1 },
    { "stackedWidget", "QStackedWidget", "horizontalLayout", 0 },
    { "page_Intro", "QWidget", "stackedWidget", 0 },
    { "gridLayout_2", "QGridLayout", "page_Intro", -1 },
    { "verticalLayout_2", "QVBoxLayout", "gridLayout_2", 0 },
    { "label_intro", "QLabel", "verticalLayout_2", 0 },
    { "label_DNS_exp", "QLabel", "verticalLayout_2", 1 },
    { "horizontalLayout_4", "QHBoxLayout", "verticalLayout_2", 2 },
    { "next_Intro_Btn", "QPushButton", "horizontalLayout_4", 1 },
    { "page_Test", "QWidget", "stackedWidget", 1 },
    { "gridLayout", "QGridLayout", "page_Test", -1 },
    { "verticalLayout", "QVBoxLayout", "gridLayout", 0 },
    { "horizontalLayout_3", "QHBoxLayout", "verticalLayout", 0 },
    { "progressBar", "QProgressBar", "horizontalLayout_3", 0 },
    { "start_Test_Btn", "QPushButton", "horizontalLayout_3", 1 },
    { "update_DNS_List", "QPushButton", "horizontalLayout_3", 2 },
    { "horizontalLayout_dns_and_sec", "QHBoxLayout", "verticalLayout", 1 },
    { "horizontalLayout_2", "QHBoxLayout", "verticalLayout", 2 },
    { "label_ip", "QLabel", "horizontalLayout_2", 0 },
    { "comboBox_hw", "QComboBox", "horizontalLayout_2", 1 },
    { "pre_Test_Btn", "QPushButton", "horizontalLayout_2", 2 },
    { "set_Result_Btn", "QPushButton", "horizontalLayout_2", 3 },
};

// Gives the widget or nested layout at an index as a QObject, so that it can be compared with what
// findChild returned. The result is null for an index outside the layout and for a spacer.
QObject *item(QLayout *layout, int position)
{
    QLayoutItem *entry = layout->itemAt(position);
    if (!entry)
        return nullptr;
    if (entry->widget())
        return entry->widget();
    // A layout is its own layout item, so a nested one comes back here. For a spacer this is null.
    return entry->layout();
}

// The intro's text as the program must show it, with the icon credit's link where @ANCHOR@ is.
QString builtInIntroText(const QString &anchor)
{
    QFile file(QStringLiteral(VELTRAND_TEST_DATA "/intro-text.html"));
    // The failure text takes the place of the expected one, so the comparison in introText fails
    // and shows which file was not read.
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("(%1 cannot be read)").arg(file.fileName());
    return QString::fromUtf8(file.readAll())
        .chopped(1) // the file's own last line feed
        .replace(QStringLiteral("@ANCHOR@"), anchor);
}

// A row of some other kind than the window's own.
class ForeignRow : public Dtk::Widget::DSimpleListItem
{
public:
    // The class has no Q_OBJECT of its own, so qobject_cast to MultiListItem gives null for it.
    // The overrides do nothing: they are here only so that an instance can be made.
    bool sameAs(DSimpleListItem *) override { return false; }
    void drawBackground(QRect, QPainter *, int, bool, bool) override { }
    void drawForeground(QRect, QPainter *, int, int, bool, bool) override { }
};

// What a test does to the bench before its check, and what it leaves.
using Action = std::function<void(ApplyBench &)>;
} // namespace

// Lets a test table carry an Action in a column. The macro specialises a Qt template, so it must
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Action)

void TestConformance::initTestCase()
{
    // Qt Test runs this once before the other tests, so it is done before the first window is
    // built.
    ListServer::serveThisProcess();
}

void TestConformance::formObjects_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("container");
    QTest::addColumn<int>("position");
    for (const Placement &p : placements)
        QTest::newRow(p.name) << p.name << p.className << p.container << p.position;
}

// Finds the object and its container by name in a fresh window and checks that one holds the other
// at the stated place. For next_Intro_Btn, for example, item 1 of horizontalLayout_4 must be that
// very button.
void TestConformance::formObjects()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, container);
    QFETCH(int, position);

    MainWindow window;
    QObject *object
        = name == QLatin1String("MainWindow") ? &window : window.findChild<QObject *>(name);
    QVERIFY2(object, qPrintable(name));
    // This is the exact class of the object: a subclass with a meta-object of its own would fail
    // here, though a cast would accept it.
    QCOMPARE(QString::fromLatin1(object->metaObject()->className()), className);

    // findChild looks only below the object it is called on, so the window itself has to be named
    // by hand.
    QObject *parent = container == QLatin1String("MainWindow")
        ? &window
        : window.findChild<QObject *>(container);
    QVERIFY(parent);
    // The container's kind decides the check, and the order matters. A layout within a layout has
    // an index and is settled here. A stacked widget must be asked for its pages before the
    // branches that treat a container as a plain widget.
    if (auto *layout = qobject_cast<QLayout *>(parent)) {
        QCOMPARE(item(layout, position), object);
        // itemAt cannot be null here: the comparison above leaves the test unless the item is the
        // object found.
        QCOMPARE(layout->itemAt(position)->alignment(), Qt::Alignment());
        // Only box layouts have a stretch for each index, so items of the two grids skip this
        // check.
        if (auto *box = qobject_cast<QBoxLayout *>(layout))
            QCOMPARE(box->stretch(position), 0);
    } else if (auto *stack = qobject_cast<QStackedWidget *>(parent)) {
        QCOMPARE(stack->widget(position), object);
    } else if (auto *layout = qobject_cast<QLayout *>(object)) {
        // Reached by the layouts set directly on a widget: horizontalLayout, gridLayout_2 and
        // gridLayout. Both directions are checked, from the layout to its widget and back.
        QCOMPARE(layout->parentWidget(), parent);
        QCOMPARE(static_cast<QWidget *>(parent)->layout(), layout);
    } else {
        // Only centralWidget, held by the window, gets this far.
        QCOMPARE(object->parent(), parent);
    }
}

void TestConformance::formRecord()
{
    // The form is a record of the widgets and layouts of both pages, each under its object name.
    MainWindow window;
    const MainWindowForm &ui = *window.ui;
    // Each member is paired with its name as a string, so that a pointer assigned to the wrong
    // member shows up even when both objects exist.
    const QList<QPair<QObject *, const char *>> members {
        { ui.centralWidget, "centralWidget" },
        { ui.horizontalLayout, "horizontalLayout" },
        { ui.stackedWidget, "stackedWidget" },
        { ui.page_Intro, "page_Intro" },
        { ui.gridLayout_2, "gridLayout_2" },
        { ui.verticalLayout_2, "verticalLayout_2" },
        { ui.label_intro, "label_intro" },
        { ui.label_DNS_exp, "label_DNS_exp" },
        { ui.horizontalLayout_4, "horizontalLayout_4" },
        { ui.next_Intro_Btn, "next_Intro_Btn" },
        { ui.page_Test, "page_Test" },
        { ui.gridLayout, "gridLayout" },
        { ui.verticalLayout, "verticalLayout" },
        { ui.horizontalLayout_3, "horizontalLayout_3" },
        { ui.progressBar, "progressBar" },
        { ui.start_Test_Btn, "start_Test_Btn" },
        { ui.update_DNS_List, "update_DNS_List" },
        { ui.horizontalLayout_dns_and_sec, "horizontalLayout_dns_and_sec" },
        { ui.horizontalLayout_2, "horizontalLayout_2" },
        { ui.label_ip, "label_ip" },
        { ui.comboBox_hw, "comboBox_hw" },
        { ui.pre_Test_Btn, "pre_Test_Btn" },
        { ui.set_Result_Btn, "set_Result_Btn" },
    };
    for (const auto &member : members) {
        // The null check comes first: a member left unset would otherwise equal the null that
        // findChild returns for a missing name.
        QVERIFY2(member.first, member.second);
        QCOMPARE(member.first, window.findChild<QObject *>(QLatin1String(member.second)));
    }
    // Keeps this list and the placements table in step: an object added to only one of them fails
    // here.
    QCOMPARE(members.size(), int(std::size(placements)));
    // The spacer has no name to search for, so it is compared with the item at its place in the
    // layout.
    QCOMPARE(ui.horizontalSpacer, ui.horizontalLayout_4->itemAt(0)->spacerItem());
}

void TestConformance::layoutValues()
{
    MainWindow window;
    const MainWindowForm *ui = window.ui;
    for (const Placement &p : placements) {
        // Asking for a QLayout gives null for the names of widgets, so the body runs for the
        // layouts of the table alone.
        if (auto *layout = window.findChild<QLayout *>(QString::fromLatin1(p.name))) {
            // A grid reports one spacing only when its horizontal and vertical values agree, and
            // -1 otherwise.
            QCOMPARE(layout->spacing(), 6);
            if (auto *grid = qobject_cast<QGridLayout *>(layout))
                QCOMPARE(grid->verticalSpacing(), 6);
        }
    }
    // These are the outermost layouts of the central widget and of the two pages. The casts give
    // the braced list a single element type, which the loop needs.
    for (QLayout *layout :
         { static_cast<QLayout *>(ui->horizontalLayout), static_cast<QLayout *>(ui->gridLayout_2),
           static_cast<QLayout *>(ui->gridLayout) })
        QCOMPARE(layout->contentsMargins(), QMargins(11, 11, 11, 11));

    QSpacerItem *spacer = ui->horizontalLayout_4->itemAt(0)->spacerItem();
    // Item 0 gives null here if it is a widget or a layout, and the lines below use the pointer.
    QVERIFY(spacer);
    QCOMPARE(spacer->sizeHint(), QSize(40, 20));
    QCOMPARE(spacer->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(spacer->sizePolicy().verticalPolicy(), QSizePolicy::Minimum);

    const QSizePolicy picture = ui->label_DNS_exp->sizePolicy();
    QCOMPARE(picture.horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(picture.verticalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(picture.horizontalStretch(), 0);
    QCOMPARE(picture.verticalStretch(), 0);
    QVERIFY(ui->stackedWidget->isEnabled());
    // The list view has no row in the placements table. It must be the only item of this layout,
    // and the cast gives both sides of the next comparison the same type.
    QCOMPARE(ui->horizontalLayout_dns_and_sec->count(), 1);
    QCOMPARE(ui->horizontalLayout_dns_and_sec->itemAt(0)->widget(),
             static_cast<QWidget *>(window.listView));
}

void TestConformance::textsAfterConstruction_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("next") << "next_Intro_Btn"
                          << "下一步";
    QTest::newRow("start") << "start_Test_Btn"
                           << "开始测试";
    QTest::newRow("update") << "update_DNS_List"
                            << "更新DNS列表";
    QTest::newRow("label") << "label_ip"
                           << "请选择当前网卡";
    QTest::newRow("previous") << "pre_Test_Btn"
                              << "前一页";
    QTest::newRow("apply") << "set_Result_Btn"
                           << "进行设置";
}

// Builds a window for each row, so the title is checked again with each text.
void TestConformance::textsAfterConstruction()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    MainWindow window;
    QObject *object = window.findChild<QObject *>(name);
    QVERIFY(object);
    // Read through the meta-object, so one line serves both the buttons and the label without a
    // cast.
    QCOMPARE(object->property("text").toString(), text);
    QCOMPARE(window.windowTitle(), QStringLiteral("Ostrovel"));
}

// The link is cut out of the label's own text and put into the expected text. The comparison
// therefore covers every word around the link, while of the link itself only its opening and its
// caption are checked.
void TestConformance::introText()
{
    MainWindow window;
    auto *label = window.findChild<QLabel *>(QStringLiteral("label_intro"));
    const QString text = label->text();
    const int anchorStart = text.indexOf(QLatin1String("<a href=\""));
    // Greater than zero, not merely found: the text must not begin with the link.
    QVERIFY(anchorStart > 0);
    // The 4 is the length of the closing tag, which belongs to the anchor. With the link at 100
    // and its closing tag at 150, the anchor is the 54 characters from 100 up to 154.
    const int anchorEnd = text.indexOf(QLatin1String("</a>"), anchorStart) + 4;
    const QString anchor = text.mid(anchorStart, anchorEnd - anchorStart);
    QVERIFY2(anchor.endsWith(QLatin1String("\">Dns icon</a>")), qPrintable(anchor));
    QCOMPARE(text, builtInIntroText(anchor));
    QVERIFY(label->wordWrap());
    // The label must not open a clicked link by itself.
    QVERIFY(!label->openExternalLinks());
}

void TestConformance::pictures()
{
    MainWindow window;
    // Compared as a pixmap holds it, premultiplied: the icon's soft edges lose a little on the way.
    const QImage icon = QImage(QStringLiteral(":/icon/resource/icon/veltrand.png"))
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The pixmap is asked for at the picture's own size, so no scaling changes its pixels, and
    // both images are brought to one format before they are compared.
    QCOMPARE(window.windowIcon().pixmap(icon.size()).toImage().convertToFormat(icon.format()),
             icon);
    auto *picture = window.findChild<QLabel *>(QStringLiteral("label_DNS_exp"));
    // The pixmap keeps the size of the file, and the label stretches it when painting.
    // pictureFiles finds the same 1234 by 529 in the frame header.
    QCOMPARE(picture->pixmap(Qt::ReturnByValue).size(), QSize(1234, 529));
    QVERIFY(picture->hasScaledContents());
}

// Reads the embedded files as bytes, because a decoded image no longer tells how it was stored,
// for example whether a JPEG was baseline or progressive.
void TestConformance::pictureFiles()
{
    QFile png(QStringLiteral(":/icon/resource/icon/veltrand.png"));
    QVERIFY(png.open(QIODevice::ReadOnly));
    const QByteArray p = png.readAll();
    QVERIFY(p.startsWith("\x89PNG\r\n\x1a\n"));
    // The signature takes 8 bytes and the chunk length 4, so the chunk's name starts at 12 and its
    // data at 16: width, height, then one byte each for depth and colour type. Numbers are
    // big-endian.
    QCOMPARE(p.mid(12, 4), QByteArray("IHDR"));
    QCOMPARE(qFromBigEndian<quint32>(p.constData() + 16), 50u);
    QCOMPARE(qFromBigEndian<quint32>(p.constData() + 20), 50u);
    QCOMPARE(int(quint8(p.at(24))), 8); // bits per channel
    QCOMPARE(int(quint8(p.at(25))), 6); // colour type: RGB with alpha

    QFile jpeg(QStringLiteral(":/image/resource/image/DNS_exp.jpg"));
    QVERIFY(jpeg.open(QIODevice::ReadOnly));
    const QByteArray j = jpeg.readAll();
    QVERIFY(j.startsWith("\xff\xd8\xff\xe0"));
    // The length is given because the literal holds a zero byte, at which a plain C string would
    // end.
    QCOMPARE(j.mid(6, 5), QByteArray("JFIF\0", 5));
    QCOMPARE(int(j.at(11)), 1); // version 1.01
    QCOMPARE(int(j.at(12)), 1);
    // Walk the segments up to the frame header: baseline (SOF0), never progressive.
    int at = 2;
    // Starts after the two bytes of the start marker. Four bytes must remain for a segment's
    // marker and length, and a segment must begin with 0xff; otherwise the walk stops and the test
    // fails below.
    while (at + 4 <= j.size() && quint8(j.at(at)) == 0xff) {
        const quint8 marker = quint8(j.at(at + 1));
        // This length counts its own two bytes but not the two of the marker.
        const int length = qFromBigEndian<quint16>(j.constData() + at + 2);
        // Frame headers use the markers from 0xc0 to 0xcf, except these three, which introduce
        // other kinds of segment.
        if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8
            && marker != 0xcc) {
            QCOMPARE(int(marker), 0xc0);
            // After the marker (2 bytes), the length (2) and the sample precision (1) comes the
            // height at 5, then the width at 7 and the number of components at 9.
            QCOMPARE(int(qFromBigEndian<quint16>(j.constData() + at + 5)), 529);
            QCOMPARE(int(qFromBigEndian<quint16>(j.constData() + at + 7)), 1234);
            QCOMPARE(int(j.at(at + 9)), 3); // colour components
            // The frame header is all that is wanted, so the test passes here. Running out of the
            // loop means that none was found.
            return;
        }
        // A segment at offset 2 with a length of 16 is followed by one at 2 + 2 + 16 = 20.
        at += 2 + length;
    }
    QFAIL("no frame header found");
}

void TestConformance::stateAfterConstruction()
{
    MainWindow window;
    QVERIFY(window.networkUtils);
    // The count starts at 1, not 0, and a finished run leaves it one past the number of servers: 6
    // for the five built in.
    QCOMPARE(window.nextIndex, 1);
    QCOMPARE(window.bestIndex, 0);
    QVERIFY(window.bestDns.isEmpty());
    QVERIFY(!window.testing);
    // Not a member of the window: the flag is shared by the whole program and outlives any one
    // window. One of the refusal rows sets it to true.
    QVERIFY(!dnsApplied);
    QCOMPARE(window.pingCount, 3);
    const QStringList builtIn = builtInServers();
    QCOMPARE(window.dnsList, builtIn);
    QCOMPARE(window.dnsCount, 5);
    // The list already has one empty place for each server before any ping has been started.
    QCOMPARE(window.processList, QVector<QProcess *>(5, nullptr));
    QVERIFY(window.pingResults.isEmpty());
    QVERIFY(window.pingReadings.isEmpty());
    QVERIFY(window.avgDelays.isEmpty());
    QVERIFY(window.connectionList.isEmpty());
    QVERIFY(!window.networkManager);
    QCOMPARE(window.testProgressBar, window.ui->progressBar);
    QCOMPARE(window.testProgressBar->minimum(), 0);
    // Five servers with three pings each make 15 steps.
    QCOMPARE(window.testProgressBar->maximum(), 15);
    QCOMPARE(window.testProgressBar->value(), 0);
    QCOMPARE(window.ui->stackedWidget->currentIndex(), 0);

    const auto rows = window.listItems;
    QCOMPARE(rows.size(), 5);
    for (int i = 0; i < rows.size(); ++i) {
        auto *row = qobject_cast<MultiListItem *>(rows.at(i));
        QVERIFY(row);
        QCOMPARE(row->dnsAddress, builtIn.at(i));
        QCOMPARE(row->resultText, QStringLiteral("待测试"));
        QVERIFY(!row->useColor);
        QVERIFY(!row->reading);
        QVERIFY(!row->best);
    }
}

void TestConformance::pagesLeaveRunStateAlone()
{
    MainWindow window;
    window.show();
    // A copy of the row pointers. Comparing it later shows that the same row objects are still
    // there, not just rows with equal texts.
    const auto rows = window.listItems;
    const QStringList list = window.dnsList;
    const int interfaces = window.ui->comboBox_hw->count();
    const int current = window.ui->comboBox_hw->currentIndex();
    NetworkUtils *utils = window.networkUtils;

    // Several round trips, so that something added or reset on each page change would add up and
    // be seen.
    for (int i = 0; i < 5; ++i) {
        QTest::mouseClick(window.ui->next_Intro_Btn, Qt::LeftButton);
        QCOMPARE(window.ui->stackedWidget->currentWidget(), window.ui->page_Test);
        QTest::mouseClick(window.ui->pre_Test_Btn, Qt::LeftButton);
        QCOMPARE(window.ui->stackedWidget->currentWidget(), window.ui->page_Intro);
    }
    QCOMPARE(window.listItems, rows);
    QCOMPARE(window.dnsList, list);
    QCOMPARE(window.ui->comboBox_hw->count(), interfaces);
    QCOMPARE(window.ui->comboBox_hw->currentIndex(), current);
    // The same object, not one made anew: resetTest does replace it, so a page change that reset
    // the run would fail here.
    QCOMPARE(window.networkUtils, utils);
    QCOMPARE(window.nextIndex, 1);
    QVERIFY(!window.testing);
    QVERIFY(window.processList.size() == 5 && !window.processList.first());
}

void TestConformance::rowOperationsSkipForeignRows()
{
    MainWindow window;
    window.show();
    window.ui->stackedWidget->setCurrentIndex(1);
    // Waits for the window to be on the screen, so that its first painting is over before the
    // paints are counted.
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    EventCounter paints(QEvent::Paint, window.listView);
    window.setItemResult(2, QStringLiteral("1.000/2.000/3.000/0.100"));
    // No events are processed between the call and this check, so the row must be repainted within
    // the call itself. A repaint merely scheduled for later would still count 0.
    QCOMPARE(paints.count(), 1);
    QCOMPARE(qobject_cast<MultiListItem *>(window.listItems.at(2))->resultText,
             QStringLiteral("1.000/2.000/3.000/0.100"));

    // colorBestItem takes its row from this member, so the test sets it by hand where a run would
    // have chosen it.
    window.bestIndex = 2;
    window.colorBestItem(true, Qt::red);
    QCOMPARE(paints.count(), 2);
    auto *best = qobject_cast<MultiListItem *>(window.listItems.at(2));
    QVERIFY(best->useColor);
    QCOMPARE(best->textColor, QColor(Qt::red));

    // A foreign row and a null row are left alone, and nothing is repainted.
    ForeignRow foreign;
    // The replacements are made in the window's own list, from which the row operations take a row
    // by its index.
    window.listItems[1] = &foreign;
    window.listItems[3] = nullptr;
    window.setItemResult(1, QStringLiteral("x"));
    window.setItemResult(3, QStringLiteral("x"));
    window.bestIndex = 1;
    window.colorBestItem(true, Qt::red);
    window.bestIndex = 3;
    window.colorBestItem(true, Qt::red);
    // Still the two paints from before: none of the four calls on the replaced rows caused
    // another.
    QCOMPARE(paints.count(), 2);
    window.listView->removeEventFilter(&paints);
}

void TestConformance::metaObjects()
{
    const QMetaObject &window = MainWindow::staticMetaObject;
    QCOMPARE(window.className(), "MainWindow");
    struct Method
    {
        const char *signature;
        QMetaMethod::MethodType type;
        QMetaMethod::Access access;
    };
    // The order counts, as the loop compares by index. The meta-object lists signals before slots,
    // each group in the order of declaration, so moving a declaration in the class can fail this
    // test.
    const Method expected[] = {
        { "pingFinished()", QMetaMethod::Signal, QMetaMethod::Public },
        { "processFinished(int)", QMetaMethod::Slot, QMetaMethod::Private },
        { "startTest()", QMetaMethod::Slot, QMetaMethod::Private },
        { "setDns()", QMetaMethod::Slot, QMetaMethod::Private },
        { "on_update_DNS_List_clicked()", QMetaMethod::Slot, QMetaMethod::Private },
        { "replyFinished(QNetworkReply*)", QMetaMethod::Slot, QMetaMethod::Private },
        { "slotActionInvoked(uint,QString)", QMetaMethod::Slot, QMetaMethod::Private },
    };
    // The offset is the number of inherited methods, so the difference is what the class declares
    // itself. A new signal or slot must be added to the table and to this count.
    QCOMPARE(window.methodCount() - window.methodOffset(), 7);
    for (int i = 0; i < 7; ++i) {
        const QMetaMethod method = window.method(window.methodOffset() + i);
        QCOMPARE(method.methodSignature(), QByteArray(expected[i].signature));
        QCOMPARE(method.methodType(), expected[i].type);
        QCOMPARE(method.access(), expected[i].access);
    }
    // Equal count and offset mean that the class adds no property of its own.
    QCOMPARE(window.propertyCount(), window.propertyOffset());

    const QMetaObject &utils = NetworkUtils::staticMetaObject;
    QCOMPARE(utils.className(), "NetworkUtils");
    QCOMPARE(utils.superClass(), &QObject::staticMetaObject);
    // restartSuccessed first, then the failure report, then the two of a restore.
    const char *const reports[] = { "restartSuccessed()", "changeFailed(StepEnd)",
                                    "autoDnsRestored()", "restoreFailed(StepEnd)" };
    QCOMPARE(utils.methodCount() - utils.methodOffset(), 4);
    for (int i = 0; i < 4; ++i) {
        const QMetaMethod method = utils.method(utils.methodOffset() + i);
        QCOMPARE(method.methodSignature(), QByteArray(reports[i]));
        QCOMPARE(method.methodType(), QMetaMethod::Signal);
    }
    QCOMPARE(utils.propertyCount(), utils.propertyOffset());
    QCOMPARE(utils.enumeratorCount(), utils.enumeratorOffset());
    QCOMPARE(utils.classInfoCount(), utils.classInfoOffset());

    const QMetaObject &row = MultiListItem::staticMetaObject;
    // Without its own Q_OBJECT the class would report the name of its base, and the casts by which
    // these tests recognise a row would not compile or not tell it apart.
    QCOMPARE(row.className(), "MultiListItem");
    // The row declares neither signals nor slots.
    QCOMPARE(row.methodCount(), row.methodOffset());
}

void TestConformance::runBookkeeping()
{
    const QStringList builtIn = builtInServers();
    const QString failure = QStringLiteral("000/999/999/0");
    FakePrograms fake;
    // The fifth built-in server gets no line here, so its ping has no answer and its result must
    // be the failure text.
    fake.installPing(
        { builtIn[0] + " 21.304/23.118/25.902/1.953", builtIn[1] + " 22.871/24.560/27.044/1.712",
          builtIn[2] + " 8.112/9.034/10.457/0.961", builtIn[3] + " 8.907/10.266/12.030/1.284" });
    MainWindow window;
    QVERIFY(runToEnd(window));
    QCOMPARE(window.pingResults.toList(),
             QStringList({ "21.304/23.118/25.902/1.953", "22.871/24.560/27.044/1.712",
                           "8.112/9.034/10.457/0.961", "8.907/10.266/12.030/1.284", failure }));
    // The rows show the recorded results, and each was told its server's reading, kept beside
    // its summary; only the best row was told that it is the best.
    QCOMPARE(rowTexts(window), window.pingResults.toList());
    QCOMPARE(window.pingReadings.size(), 5);
    const QList<MultiListItem *> rows = rowsOf(window);
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(window.pingReadings.at(i).summary, window.pingResults.at(i));
        QVERIFY(rows.at(i)->reading);
        QCOMPARE(rows.at(i)->reading->summary, window.pingResults.at(i));
        // The second number of a summary is the average. Of 23.118, 24.560, 9.034, 10.266 and 999
        // the lowest is 9.034, at index 2.
        QCOMPARE(rows.at(i)->best, i == 2);
    }
    QCOMPARE(window.avgDelays, QVector<double>({ 23.118, 24.560, 9.034, 10.266, 999 }));
    QCOMPARE(window.bestIndex, 2);
    QCOMPARE(window.bestDns, QStringLiteral("223.5.5.5"));
    QVERIFY(!window.testing);
    // One past the last server: 6 after a run over five.
    QCOMPARE(window.nextIndex, window.dnsCount + 1);
    QCOMPARE(window.processList.size(), 5);
    for (int i = 0; i < 5; ++i) {
        QProcess *process = window.processList.at(i);
        QVERIFY(process);
        QCOMPARE(process->parent(), &window);
        // The processes stay in the list after the run, finished but not deleted, so their
        // arguments can still be read.
        QCOMPARE(process->state(), QProcess::NotRunning);
        QCOMPARE(process->arguments(), pingArguments(builtIn.at(i)));
    }
    // The run's own handler and the five finished handlers, all taken down at the end.
    QCOMPARE(window.connectionList.size(), 6);
    // A connection object turns false once it has been disconnected, so the entries stay in the
    // list but must be dead.
    for (const QMetaObject::Connection &connection : qAsConst(window.connectionList))
        QVERIFY(!connection);
    QVERIFY(!window.lastConnection);

    // A second run starts from nothing of the first and keeps its own results.
    fake.installPing({ builtIn[0] + " 1.0/5.0/9.0/1.0", builtIn[1] + " 1.0/4.0/9.0/1.0",
                       builtIn[3] + " 1.0/3.5/9.0/1.0", builtIn[4] + " 1.0/3.5/5.0/1.0" },
                     0.2);
    window.ui->start_Test_Btn->click();
    // Checked straight after the click, before any event is processed: the old results are gone
    // and only the first ping has been started.
    QVERIFY(window.testing);
    QVERIFY(window.bestDns.isEmpty());
    QVERIFY(window.pingResults.isEmpty());
    QVERIFY(window.pingReadings.isEmpty());
    QVERIFY(window.avgDelays.isEmpty());
    QCOMPARE(window.processList.size(), 1);
    QCOMPARE(window.nextIndex, 1);
    QVERIFY(QTest::qWaitFor([&] { return !window.testing; }, 20000));
    QCOMPARE(rowTexts(window), window.pingResults.toList());
    // The third server is left out this time and counts as 999, which must not win.
    QCOMPARE(window.avgDelays, QVector<double>({ 5.0, 4.0, 999, 3.5, 3.5 }));
    // The servers at 3 and 4 tie at an average of 3.5. The earlier one wins, although the later
    // one has the lower maximum, 5.0 against 9.0.
    QCOMPARE(window.bestIndex, 3);
    QCOMPARE(window.bestDns, builtIn[3]);
    QCOMPARE(window.processList.size(), 5);
    QCOMPARE(window.nextIndex, 6);

    // One server.
    fake.installPing({ QStringLiteral("127.0.0.1 0.1/0.2/0.3/0.1") });
    MainWindowProbe(window).setDnsList({ QStringLiteral("127.0.0.1") });
    // Setting a list also makes new room for the processes, so nothing of the five from the last
    // run remains.
    QCOMPARE(window.dnsCount, 1);
    QCOMPARE(window.processList, QVector<QProcess *>(1, nullptr));
    QVERIFY(runToEnd(window));
    QCOMPARE(window.pingResults.toList(), QStringList { "0.1/0.2/0.3/0.1" });
    QCOMPARE(window.bestDns, QStringLiteral("127.0.0.1"));
    QCOMPARE(window.nextIndex, 2);
}

void TestConformance::failedStartBookkeeping()
{
    // A ping that cannot be started ends the run with its process recorded, and no result.
    FakePrograms fake;
    const QByteArray searchPath = qgetenv("PATH");
    // The search path is now the fakes' directory alone, and no ping has been installed there, so
    // starting one must fail.
    qputenv("PATH", QFile::encodeName(fake.directory()));
    MainWindow window;
    MainWindowProbe(window).setDnsList(loopbackServers(2));
    MessageBoxAnswerer boxes;
    window.ui->start_Test_Btn->click();
    QVERIFY(boxes.waitForBoxes(1));
    qputenv("PATH", searchPath);
    QVERIFY(!window.testing);
    // Of the two servers only the first was tried: the run stops at the failed start and does not
    // go on to the second.
    QCOMPARE(window.processList.size(), 1);
    QCOMPARE(window.processList.first()->state(), QProcess::NotRunning);
    QVERIFY(window.pingResults.isEmpty());
    QVERIFY(window.bestDns.isEmpty());
}

void TestConformance::resetBookkeeping()
{
    // A reset during a run takes its processes and results away and starts the count afresh.
    FakePrograms fake;
    // The script notes its process number and then becomes the sleep, which keeps that number. It
    // runs for 30 seconds, so the reset meets a ping that is still going.
    fake.install(QStringLiteral("ping"),
                 QStringLiteral("echo $$ >> \"$here/pids\"\nexec sleep 30"));
    MainWindow window;
    window.ui->start_Test_Btn->click();
    // A recorded number proves that the ping really runs. A reset before that could meet a process
    // still being started.
    QVERIFY(
        QTest::qWaitFor([&] { return Processes::recorded(fake.directory()).size() == 1; }, 10000));
    const int generation = window.testGeneration;
    // The next instance may be made where the last one was.
    const QPointer<NetworkUtils> utils(window.networkUtils);
    window.resetTest();
    QVERIFY(window.processList.isEmpty());
    QVERIFY(window.pingResults.isEmpty());
    QVERIFY(window.pingReadings.isEmpty());
    QVERIFY(window.bestDns.isEmpty());
    QCOMPARE(window.nextIndex, 1);
    QVERIFY(!window.testing);
    // Each reset moves the generation on by exactly one.
    QCOMPARE(window.testGeneration, generation + 1);
    // The guarded pointer turns null when its object is deleted, so this shows both that the old
    // instance is gone and that a new one is in place.
    QVERIFY(window.networkUtils && !utils);
}

void TestConformance::downloadBookkeeping()
{
    if (!qEnvironmentVariableIsSet("VELTRAND_OWN_LOOPBACK"))
        QSKIP("serves a list on 127.0.0.1:8080: tst_conformance_download runs it on a loopback of "
              "its own (tests/sessions/in-netns.sh)");
    ListServer server; // the first request is left waiting
    QVERIFY(server.listen());
    FakePrograms fake;
    fake.installPing({}, 3);
    MainWindow window;
    MessageBoxAnswerer boxes;

    // Each press makes a network access manager of the window's own, with its two handlers.
    window.ui->update_DNS_List->click();
    QCOMPARE(window.connectionList.size(), 2);
    QNetworkAccessManager *first = window.networkManager;
    QVERIFY(first);
    QCOMPARE(first->parent(), &window);
    // The first request has arrived and stays open without an answer. The answer queued next
    // therefore goes to the request of the second press.
    QTRY_COMPARE(server.requests().size(), 1);
    server.enqueue(ListServer::ok("127.0.0.22\n127.0.0.23\n"));
    window.ui->update_DNS_List->click();
    QCOMPARE(window.connectionList.size(), 4);
    // The second press makes another manager but leaves the first alive as a child of the window,
    // with its request still waiting.
    QVERIFY(window.networkManager && window.networkManager != first);
    QCOMPARE(first->parent(), &window);

    // A list that is taken replaces the servers, the rows and the room for their pings.
    const QStringList taken { "127.0.0.22", "127.0.0.23" };
    QTRY_COMPARE(window.dnsList, taken);
    QCOMPARE(window.dnsCount, 2);
    QCOMPARE(window.processList, QVector<QProcess *>(2, nullptr));
    QCOMPARE(window.listItems.size(), 2);
    // Two servers with three pings each give a maximum of 6.
    QCOMPARE(window.testProgressBar->maximum(), 2 * window.pingCount);

    // One that is refused leaves them.
    const auto rows = window.listItems;
    server.enqueue({ { { 0, ListServer::head("404 Not Found", 0) } } });
    window.ui->update_DNS_List->click();
    QVERIFY(boxes.waitForBoxes(1));
    QCOMPARE(window.dnsList, taken);
    QCOMPARE(window.dnsCount, 2);
    QCOMPARE(window.listItems, rows);

    // One that arrives during a run ends it.
    MainWindowProbe(window).setDnsList({ QStringLiteral("127.0.0.9") });
    window.ui->start_Test_Btn->click();
    QVERIFY(window.testing);
    QTRY_COMPARE(fake.events().size(), 1); // the ping is running
    // Answers the request of the very first press, which has waited all along: a list may arrive
    // late and is taken even so. The 22 is the length of the body, two lines of 11 bytes each.
    server.answerHanging(ListServer::head("200 OK", 22) + "127.0.0.31\n127.0.0.32\n");
    QTRY_COMPARE(window.dnsList, QStringList({ "127.0.0.31", "127.0.0.32" }));
    QVERIFY(!window.testing);
    // Two empty places for the new servers: the ping that was running is no longer recorded.
    QCOMPARE(window.processList, QVector<QProcess *>(2, nullptr));
    fake.installPing({});
    QVERIFY(runToEnd(window, 10000));
    // One past the two servers of the late list, so the next run went over that list.
    QCOMPARE(window.nextIndex, 3);
}

void TestConformance::applyRecordsLookup_data()
{
    QTest::addColumn<QString>("press"); // "apply" or "undo"
    QTest::addColumn<int>("answer"); // a QMessageBox::StandardButton
    QTest::addColumn<int>("calls"); // of nmcli

    // The confirmation says what the profile holds: the lookup's two calls and the read come
    // first.
    QTest::newRow("apply confirmed") << "apply" << int(QMessageBox::Yes) << 5;
    // Declining still costs the three calls that come before the question. Confirming adds two
    // more, which make the change.
    QTest::newRow("apply declined") << "apply" << int(QMessageBox::No) << 3;
    QTest::newRow("undo declined") << "undo" << int(QMessageBox::No) << 3;
    // Closed without an answer: the box is rejected, as Escape would.
    QTest::newRow("undo closed") << "undo" << int(QMessageBox::Cancel) << 3;
}

void TestConformance::applyRecordsLookup()
{
    QFETCH(QString, press);
    QFETCH(int, answer);
    QFETCH(int, calls);

    ApplyBench bench;
    // A slow modification: the recorded connections are read while the change runs.
    bench.installNmcli("sleep 0.3");
    MainWindow &window = *bench.window;
    // The bench's window may already hold entries from its finished run, so the test counts what
    // is added rather than the totals.
    const int processes = window.processList.size();
    const int connections = window.connectionList.size();

    // Set before the press, so that the answer is ready when the confirmation box appears.
    bench.answerer.answerWith(QMessageBox::StandardButton(answer));
    if (press == "apply")
        bench.apply();
    else
        bench.undo();
    // The lookup is the window's process, recorded after the pings, with its two handlers.
    QCOMPARE(window.processList.size(), processes + 1);
    QCOMPARE(window.connectionList.size(), connections + 2);
    QProcess *lookup = window.processList.constLast();
    QCOMPARE(lookup->parent(), &window);
    QCOMPARE(lookup->program(), QStringLiteral("/bin/bash"));
    // Five calls stand for the confirmed change, which shows a second box after the confirmation.
    // The other rows show just one.
    QVERIFY(bench.answerer.waitForBoxes(calls == 5 ? 2 : 1));
    // Leaves time for a call too many to show itself before the calls are counted.
    QTest::qWait(100);
    QCOMPARE(bench.nmcliCalls().size(), calls);

    // The last recorded connection is the lookup's finished one: it goes with the last entry.
    const QVector<QMetaObject::Connection> recorded = window.connectionList;
    QVERIFY(QObject::disconnect(window.lastConnection));
    // Fails to disconnect because the line above has already cut this one, which proves that
    // lastConnection and the last entry are the same connection. The entry before it is still
    // alive and can be cut.
    QVERIFY(!QObject::disconnect(recorded.constLast()));
    QVERIFY(QObject::disconnect(recorded.at(recorded.size() - 2)));
}

void TestConformance::refusalsRecordNothing_data()
{
    QTest::addColumn<Action>("setup");
    QTest::addColumn<QString>("press"); // "apply", "undo", "update" or "start"

    // Sets only the flag: the results of the bench's earlier run stay. The first row below resets
    // before it sets the flag, so there no best server exists either.
    const Action running = [](ApplyBench &bench) { bench.probe->setTesting(true); };
    const Action noInterface = [](ApplyBench &bench) { bench.setInterface(QString()); };
    QTest::newRow("apply during the first run") << Action([](ApplyBench &bench) {
        bench.probe->resetTest();
        bench.probe->setTesting(true);
    }) << "apply";
    QTest::newRow("apply during a later run") << running << "apply";
    QTest::newRow("apply before any run")
        << Action([](ApplyBench &bench) { bench.probe->resetTest(); }) << "apply";
    // The flag belongs to the program, not to the bench, so the action needs nothing from its
    // argument.
    QTest::newRow("apply after a success")
        << Action([](ApplyBench &) { dnsApplied = true; }) << "apply";
    // A finished run whose best server has only the failure result: there is a server name, but no
    // answer behind it.
    QTest::newRow("apply, no server answered") << Action([](ApplyBench &bench) {
        bench.probe->setFinishedRun(ApplyBench::bestServer, QStringLiteral("000/999/999/0"));
    }) << "apply";
    QTest::newRow("apply, best server not an address") << Action([](ApplyBench &bench) {
        bench.probe->setFinishedRun(QStringLiteral("dns.example"), ApplyBench::answered);
    }) << "apply";
    QTest::newRow("apply, empty interface box") << noInterface << "apply";
    QTest::newRow("undo during a run") << running << "undo";
    QTest::newRow("undo, empty interface box") << noInterface << "undo";
    QTest::newRow("list update during a run") << running << "update";
    QTest::newRow("start, empty list")
        << Action([](ApplyBench &bench) { bench.probe->setDnsList({}); }) << "start";
    // Unlike the other rows for a run, this one starts a real run through the button, so that a
    // process is on record when the second press comes.
    QTest::newRow("start during a run") << Action([](ApplyBench &bench) {
        bench.fakes.installPing({ QStringLiteral("* 1.0/2.0/3.0/0.5") }, 1);
        bench.probe->setDnsList(loopbackServers(2));
        bench.window->ui->start_Test_Btn->click();
        // Inside the lambda a failed check leaves only the lambda, not the test, though the test
        // is still marked as failed.
        QVERIFY(bench.window->processList.value(0));
    }) << "start";
}

void TestConformance::refusalsRecordNothing()
{
    QFETCH(Action, setup);
    QFETCH(QString, press);

    ApplyBench bench;
    bench.installNmcli();
    MainWindow &window = *bench.window;
    // The setup comes before the copies below, so what it changes itself belongs to the starting
    // state and is not taken for an effect of the press.
    setup(bench);
    const QVector<QProcess *> processes = window.processList;
    const int connections = window.connectionList.size();
    const QMetaObject::Connection last = window.lastConnection;
    const auto rows = window.listItems;
    const int nextIndex = window.nextIndex;
    const NetworkUtils *utils = window.networkUtils;
    const QNetworkAccessManager *manager = window.networkManager;

    if (press == "apply")
        bench.apply();
    else if (press == "undo")
        bench.undo();
    else if (press == "update")
        window.ui->update_DNS_List->click();
    else
        window.ui->start_Test_Btn->click();
    // Gives anything the press may have started, such as a lookup or a request, time to appear in
    // the records.
    QTest::qWait(100);
    // A refused apply or undo must have shown a box. For an update or a start the test does not
    // ask for one.
    QVERIFY(!bench.answerer.seen().isEmpty() || press == "update" || press == "start");
    // The same pointers in the same places: no process was added, removed or replaced.
    QCOMPARE(window.processList, processes);
    QCOMPARE(window.connectionList.size(), connections);
    QVERIFY(window.lastConnection == last);
    QCOMPARE(window.listItems, rows);
    QCOMPARE(window.nextIndex, nextIndex);
    QCOMPARE(window.networkUtils, utils);
    QCOMPARE(window.networkManager, manager);
    // Not a single call, so the refusal comes before even the lookup of the profile.
    QCOMPARE(bench.nmcliCalls(), QList<QStringList>());
}

VELTRAND_TEST_MAIN(TestConformance)
#include "tst_conformance.moc"
