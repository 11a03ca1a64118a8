// SPDX-License-Identifier: GPL-3.0-or-later
// nmcli and the shell that runs it, in a user's Chinese or English session: the failure words
// must name the cause either way, and a name beyond ASCII must reach the box as it was written.
// The real bash and the real nmcli, which reaches no NetworkManager here (its system bus address
// leads nowhere).
#include "core/clientlocale.h"
#include "core/failuremessage.h"
#include "network/childguard.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestClientLocale : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void failureWords_data();
    void failureWords();

private:
    QTemporaryDir dir;
    QByteArray savedEnvironment[5];
    bool nmcliInstalled = false;
};

namespace {
const char *const userVariables[]
    = { "LANG", "LANGUAGE", "LOCPATH", "PATH", "DBUS_SYSTEM_BUS_ADDRESS" };

struct Run
{
    StepEnd end;
    QString output;
};

// Runs `command` as the profile lookup runs it, with or without the client's locale.
Run runShell(const QString &command, bool clientLocale)
{
    QProcess process;
    if (clientLocale)
        process.setProcessEnvironment(clientEnvironment());
    ChildGuard step(&process, QStringLiteral("nmcli device show"));
    step.start(QStringLiteral("/bin/bash"), { QStringLiteral("-c"), command }, 10000);
    if (!process.waitForFinished(15000))
        return {};
    Run run;
    run.output = QString::fromUtf8(process.readAllStandardOutput());
    run.end = step.end(process.exitCode(), process.exitStatus());
    return run;
}

bool hasChinese(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x4e00 && c.unicode() <= 0x9fff)
            return true;
    }
    return false;
}
} // namespace

void TestClientLocale::initTestCase()
{
    for (int i = 0; i < 5; ++i)
        savedEnvironment[i] = qgetenv(userVariables[i]);
    QVERIFY(dir.isValid());
    nmcliInstalled = !QStandardPaths::findExecutable(QStringLiteral("nmcli")).isEmpty();
    // A zh_CN locale of the test's own, where the system has not generated one.
    const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
    if (localedef.isEmpty())
        QSKIP("localedef is not installed");
    QProcess make;
    make.start(localedef,
               { QStringLiteral("-i"), QStringLiteral("zh_CN"), QStringLiteral("-f"),
                 QStringLiteral("UTF-8"), dir.filePath(QStringLiteral("zh_CN.UTF-8")) });
    QVERIFY(make.waitForFinished(60000));
    if (make.exitCode() != 0)
        QSKIP("no zh_CN locale source to make the locale from (the locales package)");
    qputenv("LOCPATH", QFile::encodeName(dir.path()));
    qputenv("DBUS_SYSTEM_BUS_ADDRESS",
            "unix:path=" + QFile::encodeName(dir.filePath(QStringLiteral("no-bus"))));
}

void TestClientLocale::cleanupTestCase()
{
    for (int i = 0; i < 5; ++i) {
        if (savedEnvironment[i].isNull())
            qunsetenv(userVariables[i]);
        else
            qputenv(userVariables[i], savedEnvironment[i]);
    }
}

void TestClientLocale::failureWords_data()
{
    QTest::addColumn<QByteArray>("lang");
    QTest::addColumn<QByteArray>("language");
    QTest::addColumn<bool>("withNmcli");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<QString>("said");

    const QString missing
        = QStringLiteral("找不到 nmcli：请安装 NetworkManager 的命令行工具 nmcli，然后再试。");
    const QString notRunning
        = QStringLiteral("NetworkManager 没有运行：请先启动 NetworkManager 服务，然后再试。");
    const QString generic = QStringLiteral("nmcli 无法查询网卡的网络连接。");
    const QString show = QStringLiteral("nmcli con show");
    const QByteArray zh = "zh_CN.UTF-8";
    const QByteArray en = "en_US.UTF-8";
    const QByteArray zhFirst = "zh_CN:zh:en";

    QTest::newRow("nmcli missing, Chinese session")
        << zh << zhFirst << false << show << missing << "nmcli: command not found";
    QTest::newRow("nmcli missing, English session")
        << en << QByteArray() << false << show << missing << "nmcli: command not found";
    QTest::newRow("NetworkManager not running, Chinese session")
        << zh << zhFirst << true << show << notRunning << "Could not create NMClient object";
    QTest::newRow("NetworkManager not running, English session")
        << en << QByteArray() << true << show << notRunning << "Could not create NMClient object";
    // The C locale proper would print the name as question marks.
    QTest::newRow("a name beyond ASCII, Chinese session")
        << zh << zhFirst << true << QStringLiteral("nmcli 网卡一") << generic
        << "argument '网卡一' not understood";
}

void TestClientLocale::failureWords()
{
    QFETCH(QByteArray, lang);
    QFETCH(QByteArray, language);
    QFETCH(bool, withNmcli);
    QFETCH(QString, command);
    QFETCH(QString, sentence);
    QFETCH(QString, said);

    if (withNmcli && !nmcliInstalled)
        QSKIP("nmcli is not installed");
    qputenv("LANG", lang);
    if (language.isEmpty())
        qunsetenv("LANGUAGE");
    else
        qputenv("LANGUAGE", language);
    // Without nmcli the shell finds nothing of that name; with it, the system's own.
    const QByteArray path
        = withNmcli ? "/usr/sbin:/usr/bin:/sbin:/bin" : QFile::encodeName(dir.path());
    qputenv("PATH", path);

    // The session really speaks Chinese to a program that does not ask otherwise.
    if (lang == "zh_CN.UTF-8") {
        const Run translated = runShell(command, false);
        if (!hasChinese(translated.end.standardError))
            QSKIP("bash and nmcli have no Chinese messages here");
        QVERIFY(!translated.end.standardError.contains(said));
    }

    const Run run = runShell(command, true);
    QVERIFY(!run.end.succeeded());
    QVERIFY2(run.end.standardError.contains(said), qPrintable(run.end.standardError));
    const FailureMessage::Message message = FailureMessage::forLookup(run.end);
    QCOMPARE(message.sentence, sentence);
    QVERIFY(message.detail.contains(said));
}

QTEST_GUILESS_MAIN(TestClientLocale)
#include "tst_clientlocale.moc"
