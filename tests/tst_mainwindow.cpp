// SPDX-License-Identifier: GPL-3.0-or-later
// The window as it stands after construction: form, texts, pictures, pages and run state.
#include "list/multilistitem.h"
#include "mainwindowprobe.h"
#include "testmain.h"
#include "testruns.h"

#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QMetaMethod>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QtEndian>

// Pins down what a main window looks like before anyone has used it, by comparing it with tables
// and literal values written out here. Tests that look at a window construct their own, so none
// depends on another having run. Form objects are looked up by name with findChild, while run
// state and other internals are read through MainWindowProbe. One placement table feeds both the
// tree check and the spacing check. The picture file and meta-object tests need no window: they
// read resource bytes and static class data directly.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name plus "_data" and runs it once per row
    // added there, so the two names must change together.
    void formObjects_data();
    void formObjects();
    void layoutValues();
    void textsAfterConstruction_data();
    void textsAfterConstruction();
    void introText();
    void pictures();
    void pictureFiles();
    void stateAfterConstruction();
    void pagesLeaveRunStateAlone();
    void metaObjects();
};

namespace {
// The parent layout (or widget) of each form object, and its position there.
struct Placement
{
    const char *name;
    const char *className;
    const char *container;
    // Index inside a layout or stacked widget. -1 marks an object that has no index because it is
    // a plain child of its container or the layout set on it.
    int position;
};

// Positions count every layout item, including ones not listed. next_Intro_Btn is at 1 because a
// spacer holds 0 in horizontalLayout_4, so inserting an item in the form shifts the numbers after
// it.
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

// Gives widgets and nested layouts back as QObject, so the caller can compare either kind with
// what findChild returned.
QObject *item(QLayout *layout, int position)
{
    QLayoutItem *entry = layout->itemAt(position);
    // itemAt returns null for an index outside the layout.
    if (!entry)
        return nullptr;
    if (entry->widget())
        return entry->widget();
    // For a spacer this is null too, since a spacer item is neither a widget nor a layout.
    return entry->layout();
}

// The caller passes in the link it found, so the expected text can be compared in full without
// repeating the link's target here.
QString builtInIntroText(const QString &anchor)
{
    // Adjacent literals are joined without anything in between, so the breaks inside sentences add
    // no characters. Only the written \n and <br/> count.
    return QStringLiteral(
               "<font size='+2'><p "
               "align='center'>优选适合的DNS服务器可以提高您的上网体验</p></font>"
               "\n<font size='+0'>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp; DNS,全称叫做Domain "
               "Name "
               "System，即域名解析系统。在Internet上域名与IP地址之间是一一对应的，域名虽然便于人们"
               "记"
               "忆，但机器之间只能互相认识IP地址，他们之间的转换工作称之为域名解析，域名解析需要由"
               "专门的服务"
               "器来完成，DNS就是进行域名解析的服务器。<br/>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp; "
               "如果您遇到网页打开慢，网页打不开，页面被劫持，经常弹广告，很有可能是DNS服务器较差，"
               "不稳定，"
               "或者服务器被劫持导致。</font><br/>")
        + anchor + QStringLiteral(" by Icons8");
}
} // namespace

void TestMainWindow::formObjects_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("container");
    QTest::addColumn<int>("position");
    // Values are streamed in the order of the columns above. Qt Test stores a const char * as a
    // QString, which is why the columns have that type.
    for (const Placement &p : placements)
        QTest::newRow(p.name) << p.name << p.className << p.container << p.position;
}

void TestMainWindow::formObjects()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, container);
    QFETCH(int, position);

    MainWindow window;
    QObject *object
        = name == QLatin1String("MainWindow") ? &window : window.findChild<QObject *>(name);
    QVERIFY2(object, qPrintable(name));
    // Compares the exact runtime class, so a subclass of the expected widget fails here although
    // qobject_cast would accept it.
    QCOMPARE(QString::fromLatin1(object->metaObject()->className()), className);

    // findChild searches descendants only and would not find the window itself, which is the
    // container of centralWidget.
    QObject *parent = container == QLatin1String("MainWindow")
        ? &window
        : window.findChild<QObject *>(container);
    QVERIFY(parent);
    // The kind of container decides what "placed there" means: an item of a layout, a page of the
    // stack, the layout set on a widget, or a plain child. For example, label_intro takes the
    // first branch, page_Test the second, gridLayout the third and centralWidget the last.
    if (auto *layout = qobject_cast<QLayout *>(parent)) {
        // Must come before the alignment check: a failed QCOMPARE leaves the function, so
        // itemAt(position) is known to be non-null when it is dereferenced below.
        QCOMPARE(item(layout, position), object);
        QCOMPARE(layout->itemAt(position)->alignment(), Qt::Alignment());
        // Only box layouts have a stretch per index, so grid layouts skip this.
        if (auto *box = qobject_cast<QBoxLayout *>(layout))
            QCOMPARE(box->stretch(position), 0);
    } else if (auto *stack = qobject_cast<QStackedWidget *>(parent)) {
        QCOMPARE(stack->widget(position), object);
    } else if (auto *layout = qobject_cast<QLayout *>(object)) {
        QCOMPARE(layout->parentWidget(), parent);
        // parentWidget() alone would also hold for a layout nested deeper in the same widget. This
        // shows that it is the widget's top layout.
        QCOMPARE(static_cast<QWidget *>(parent)->layout(), layout);
    } else {
        QCOMPARE(object->parent(), parent);
    }
}

void TestMainWindow::layoutValues()
{
    MainWindow window;
    MainWindowProbe probe(window);
    for (const Placement &p : placements) {
        // The type filter makes findChild return null for the table's widgets, so the loop checks
        // just the layouts.
        if (auto *layout = window.findChild<QLayout *>(QString::fromLatin1(p.name))) {
            // For a grid, spacing() gives a value only when horizontal and vertical spacing agree,
            // and -1 otherwise.
            QCOMPARE(layout->spacing(), 6);
            if (auto *grid = qobject_cast<QGridLayout *>(layout))
                QCOMPARE(grid->verticalSpacing(), 6);
        }
    }
    // These three are set directly on a widget rather than nested in another layout. The casts
    // give the braced list a single element type.
    for (QLayout *layout : { static_cast<QLayout *>(probe.ui()->horizontalLayout),
                             static_cast<QLayout *>(probe.ui()->gridLayout_2),
                             static_cast<QLayout *>(probe.ui()->gridLayout) })
        QCOMPARE(layout->contentsMargins(), QMargins(11, 11, 11, 11));

    // A spacer is not a QObject, so it cannot be found by name or stand in the placement table and
    // is checked here instead.
    QSpacerItem *spacer = probe.ui()->horizontalLayout_4->itemAt(0)->spacerItem();
    QVERIFY(spacer);
    QCOMPARE(spacer, probe.ui()->horizontalSpacer);
    QCOMPARE(spacer->sizeHint(), QSize(40, 20));
    // Expanding lets the spacer take the spare width beside the button that follows it.
    QCOMPARE(spacer->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(spacer->sizePolicy().verticalPolicy(), QSizePolicy::Minimum);

    const QSizePolicy picture = probe.ui()->label_DNS_exp->sizePolicy();
    QCOMPARE(picture.horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(picture.verticalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(picture.horizontalStretch(), 0);
    QCOMPARE(picture.verticalStretch(), 0);
    QVERIFY(probe.ui()->stackedWidget->isEnabled());
    // The list view is the sole item of this layout. It has no row in the placement table, so its
    // place is checked here.
    QCOMPARE(probe.ui()->horizontalLayout_dns_and_sec->count(), 1);
    QCOMPARE(probe.ui()->horizontalLayout_dns_and_sec->itemAt(0)->widget(),
             static_cast<QWidget *>(probe.listView()));
}

void TestMainWindow::textsAfterConstruction_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    // The literals are read as UTF-8, so this source must stay in that encoding for the comparison
    // to hold.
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

void TestMainWindow::textsAfterConstruction()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    MainWindow window;
    QObject *object = window.findChild<QObject *>(name);
    QVERIFY(object);
    // Reading the text property serves buttons and labels alike. An object without one would give
    // an empty string and fail.
    QCOMPARE(object->property("text").toString(), text);
    QCOMPARE(window.windowTitle(), QStringLiteral("Ostrovel"));
}

void TestMainWindow::introText()
{
    MainWindow window;
    auto *label = window.findChild<QLabel *>(QStringLiteral("label_intro"));
    const QString text = label->text();
    const int anchorStart = text.indexOf(QLatin1String("<a href=\""));
    // Also rejects 0, because the paragraphs come before the link, and -1 when there is no link.
    QVERIFY(anchorStart > 0);
    // The 4 is the length of "</a>", so the cut includes the closing tag.
    const int anchorEnd = text.indexOf(QLatin1String("</a>"), anchorStart) + 4;
    const QString anchor = text.mid(anchorStart, anchorEnd - anchorStart);
    // Fixes the link's visible words but leaves its target open.
    QVERIFY2(anchor.endsWith(QLatin1String("\">Dns icon</a>")), qPrintable(anchor));
    QCOMPARE(text, builtInIntroText(anchor));
    QVERIFY(label->wordWrap());
    // With this off, a click makes the label emit linkActivated instead of opening the target
    // itself.
    QVERIFY(!label->openExternalLinks());
}

void TestMainWindow::pictures()
{
    MainWindow window;
    // Compared as a pixmap holds it, premultiplied: the icon's soft edges lose a little on the way.
    const QImage icon = QImage(QStringLiteral(":/icon/resource/icon/veltrand.png"))
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Asking for the picture's own size avoids scaling, and both sides are brought to one format
    // so that pixels can be compared.
    QCOMPARE(window.windowIcon().pixmap(icon.size()).toImage().convertToFormat(icon.format()),
             icon);
    auto *picture = window.findChild<QLabel *>(QStringLiteral("label_DNS_exp"));
    // The pixmap keeps its source size even though the label stretches it when drawing.
    QCOMPARE(picture->pixmap(Qt::ReturnByValue).size(), QSize(1234, 529));
    QVERIFY(picture->hasScaledContents());
}

// Checks the stored bytes without decoding them, so a picture that was re-encoded in another form
// is noticed even if it looks the same.
void TestMainWindow::pictureFiles()
{
    QFile png(QStringLiteral(":/icon/resource/icon/veltrand.png"));
    QVERIFY(png.open(QIODevice::ReadOnly));
    const QByteArray p = png.readAll();
    QVERIFY(p.startsWith("\x89PNG\r\n\x1a\n"));
    // The 8-byte signature and a 4-byte chunk length come first, which puts the chunk type at 12
    // and its data, starting with width and height, at 16.
    QCOMPARE(p.mid(12, 4), QByteArray("IHDR"));
    QCOMPARE(qFromBigEndian<quint32>(p.constData() + 16), 50u);
    QCOMPARE(qFromBigEndian<quint32>(p.constData() + 20), 50u);
    QCOMPARE(int(quint8(p.at(24))), 8); // bits per channel
    QCOMPARE(int(quint8(p.at(25))), 6); // colour type: RGB with alpha

    QFile jpeg(QStringLiteral(":/image/resource/image/DNS_exp.jpg"));
    QVERIFY(jpeg.open(QIODevice::ReadOnly));
    const QByteArray j = jpeg.readAll();
    QVERIFY(j.startsWith("\xff\xd8\xff\xe0"));
    // The explicit length keeps the closing zero byte, at which a plain string constructor would
    // stop. Offset 6 skips the start marker, the segment marker and the segment length, two bytes
    // each.
    QCOMPARE(j.mid(6, 5), QByteArray("JFIF\0", 5));
    QCOMPARE(int(j.at(11)), 1); // version 1.01
    QCOMPARE(int(j.at(12)), 1);
    // Walk the segments up to the frame header: baseline (SOF0), never progressive.
    int at = 2;
    // The bound guarantees that the marker and the two length bytes can be read. A byte other than
    // 0xff where a marker is due ends the walk.
    while (at + 4 <= j.size() && quint8(j.at(at)) == 0xff) {
        const quint8 marker = quint8(j.at(at + 1));
        const int length = qFromBigEndian<quint16>(j.constData() + at + 2);
        // Frame headers lie in 0xc0 to 0xcf, but 0xc4, 0xc8 and 0xcc in that range are not frame
        // headers and must be stepped over.
        if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8
            && marker != 0xcc) {
            QCOMPARE(int(marker), 0xc0);
            // Marker, length and one precision byte take five bytes, then come height, width and
            // the component count. Height precedes width, the reverse of the PNG header.
            QCOMPARE(int(qFromBigEndian<quint16>(j.constData() + at + 5)), 529);
            QCOMPARE(int(qFromBigEndian<quint16>(j.constData() + at + 7)), 1234);
            QCOMPARE(int(j.at(at + 9)), 3); // colour components
            return;
        }
        // The length counts its own two bytes but not the marker's two. A segment at 2 with length
        // 16 therefore puts the next marker at 20.
        at += 2 + length;
    }
    QFAIL("no frame header found");
}

void TestMainWindow::stateAfterConstruction()
{
    MainWindow window;
    MainWindowProbe probe(window);
    QVERIFY(probe.networkUtils());
    QCOMPARE(probe.nextIndex(), 1);
    // Index 0 is also a valid row, so the empty bestDns checked next is what tells "no result yet"
    // from "the first server is best".
    QCOMPARE(probe.bestIndex(), 0);
    QVERIFY(probe.bestDns().isEmpty());
    QVERIFY(!probe.testing());
    QVERIFY(!dnsApplied);
    QCOMPARE(probe.pingCount(), 3);
    const QStringList builtIn = builtInServers();
    QCOMPARE(probe.dnsList(), builtIn);
    QCOMPARE(probe.dnsCount(), 5);
    // One slot per server exists from the start, each null because no process has been started.
    QCOMPARE(probe.processList(), QVector<QProcess *>(5, nullptr));
    QVERIFY(probe.pingResults().isEmpty());
    QVERIFY(probe.avgDelays().isEmpty());
    QVERIFY(probe.connectionList().isEmpty());
    QVERIFY(!probe.networkManager());
    QCOMPARE(probe.testProgressBar(), probe.ui()->progressBar);
    QCOMPARE(probe.testProgressBar()->minimum(), 0);
    // Equals 5 servers times 3 pings, so a change to either number has to be carried over here.
    QCOMPARE(probe.testProgressBar()->maximum(), 15);
    QCOMPARE(probe.testProgressBar()->value(), 0);
    QCOMPARE(probe.ui()->stackedWidget->currentIndex(), 0);

    const auto rows = probe.listItems();
    // Also guards the loop, where builtIn is indexed by row number.
    QCOMPARE(rows.size(), 5);
    for (int i = 0; i < rows.size(); ++i) {
        auto *row = qobject_cast<MultiListItem *>(rows.at(i));
        QVERIFY(row);
        QCOMPARE(row->dnsAddress, builtIn.at(i));
        QCOMPARE(row->resultText, QStringLiteral("待测试"));
        QVERIFY(!row->useColor);
    }
}

// Takes a snapshot, turns the pages back and forth, then compares. The interface count and choice
// are compared with their earlier values because they are not fixed by the test.
void TestMainWindow::pagesLeaveRunStateAlone()
{
    MainWindow window;
    window.show();
    MainWindowProbe probe(window);
    const auto rows = probe.listItems();
    const QStringList list = probe.dnsList();
    const int interfaces = probe.ui()->comboBox_hw->count();
    const int current = probe.ui()->comboBox_hw->currentIndex();
    NetworkUtils *utils = probe.networkUtils();

    // Several rounds make effects that add up visible, such as entries appended to the combo box
    // on each page change.
    for (int i = 0; i < 5; ++i) {
        QTest::mouseClick(probe.ui()->next_Intro_Btn, Qt::LeftButton);
        QCOMPARE(probe.ui()->stackedWidget->currentWidget(), probe.ui()->page_Test);
        QTest::mouseClick(probe.ui()->pre_Test_Btn, Qt::LeftButton);
        QCOMPARE(probe.ui()->stackedWidget->currentWidget(), probe.ui()->page_Intro);
    }
    // Compares the item pointers, so a list rebuilt with the same addresses would still fail.
    QCOMPARE(probe.listItems(), rows);
    QCOMPARE(probe.dnsList(), list);
    QCOMPARE(probe.ui()->comboBox_hw->count(), interfaces);
    QCOMPARE(probe.ui()->comboBox_hw->currentIndex(), current);
    QCOMPARE(probe.networkUtils(), utils);
    QCOMPARE(probe.nextIndex(), 1);
    QVERIFY(!probe.testing());
    // The size is tested first so that first() is not called on an empty list.
    QVERIFY(probe.processList().size() == 5 && !probe.processList().first());
}

void TestMainWindow::metaObjects()
{
    const QMetaObject &window = MainWindow::staticMetaObject;
    QCOMPARE(window.className(), "MainWindow");
    struct Method
    {
        const char *signature;
        QMetaMethod::MethodType type;
        QMetaMethod::Access access;
    };
    // Order matters: moc lists signals before slots, each in order of declaration, and the loop
    // compares by index. Signatures are in normalized form, without spaces or parameter names.
    const Method expected[] = {
        { "pingFinished()", QMetaMethod::Signal, QMetaMethod::Public },
        { "processFinished(int)", QMetaMethod::Slot, QMetaMethod::Private },
        { "startTest()", QMetaMethod::Slot, QMetaMethod::Private },
        { "setDns()", QMetaMethod::Slot, QMetaMethod::Private },
        { "on_update_DNS_List_clicked()", QMetaMethod::Slot, QMetaMethod::Private },
        { "replyFinished(QNetworkReply*)", QMetaMethod::Slot, QMetaMethod::Private },
        { "slotActionInvoked(uint,QString)", QMetaMethod::Slot, QMetaMethod::Private },
    };
    // Subtracting the offset removes inherited methods and leaves those the class adds itself, so
    // an extra slot fails here even if the seven expected ones are unchanged.
    QCOMPARE(window.methodCount() - window.methodOffset(), 7);
    for (int i = 0; i < 7; ++i) {
        const QMetaMethod method = window.method(window.methodOffset() + i);
        QCOMPARE(method.methodSignature(), QByteArray(expected[i].signature));
        QCOMPARE(method.methodType(), expected[i].type);
        QCOMPARE(method.access(), expected[i].access);
    }
    // Count equal to offset means the class adds no properties of its own.
    QCOMPARE(window.propertyCount(), window.propertyOffset());

    const QMetaObject &utils = NetworkUtils::staticMetaObject;
    QCOMPARE(utils.className(), "NetworkUtils");
    QCOMPARE(utils.superClass(), &QObject::staticMetaObject);
    // restartSuccessed first, then the failure report, then the two of a restore.
    const char *const reports[] = { "restartSuccessed()", "changeFailed(StepFailure)",
                                    "autoDnsRestored()", "restoreFailed(StepFailure)" };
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
    // The name shows that the class has its own meta-object, which qobject_cast to it relies on,
    // while the next check shows that it adds no signals or slots.
    QCOMPARE(row.className(), "MultiListItem");
    QCOMPARE(row.methodCount(), row.methodOffset());
}

// The .moc include that follows is needed because the Q_OBJECT class is declared in a source file,
// not in a header.
VELTRAND_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
