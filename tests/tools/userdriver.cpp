// SPDX-License-Identifier: GPL-3.0-or-later
// A library that, preloaded into the program (LD_PRELOAD), plays a user: it opens the test page,
// runs a test, presses the apply button, answers Yes, and closes the window once a file appears.
// So a test sees the program's own main() go on after the window has closed, as it does for a
// user. It acts only through the widgets' object names and the message boxes.
//   VELTRAND_DRIVER_EVENTS      a file to append what it does and every box it sees to
//   VELTRAND_DRIVER_CLOSE_WHEN  the file whose appearance closes the window (none: never)
//   VELTRAND_DRIVER_INTERFACE   the interface to choose (default: the one shown)
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace {
class UserDriver : public QObject
{
public:
    explicit UserDriver(QObject *parent)
        : QObject(parent)
    {
        connect(&timer, &QTimer::timeout, this, &UserDriver::poll);
        timer.start(20);
    }

private:
    enum class Stage { WaitForWindow, WaitForResult, Applying, WaitToClose, Closed };

    static void note(const QString &what)
    {
        QFile events(qEnvironmentVariable("VELTRAND_DRIVER_EVENTS"));
        if (events.open(QIODevice::Append))
            events.write("driver " + what.toUtf8() + '\n');
    }

    template<typename T> T *find(const char *name) const
    {
        return window ? window->findChild<T *>(QLatin1String(name)) : nullptr;
    }

    // A box is answered Yes where it asks, else Ok; each is noted with its title, then its text.
    void answerBox()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->property("driverSeen").toBool())
            return;
        box->setProperty("driverSeen", true);
        note(QStringLiteral("box ") + box->windowTitle());
        note(QStringLiteral("reads ") + box->text());
        const bool asks = box->standardButtons().testFlag(QMessageBox::Yes);
        if (QAbstractButton *button = box->button(asks ? QMessageBox::Yes : QMessageBox::Ok))
            button->click();
        else
            box->reject();
        if (asks && stage == Stage::Applying)
            stage = Stage::WaitToClose;
    }

    void poll()
    {
        answerBox();
        switch (stage) {
        case Stage::WaitForWindow:
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (widget->inherits("MainWindow") && widget->isVisible())
                    window = widget;
            }
            if (!window)
                return;
            find<QPushButton>("next_Intro_Btn")->click();
            find<QPushButton>("start_Test_Btn")->click();
            stage = Stage::WaitForResult;
            return;
        case Stage::WaitForResult: {
            const QProgressBar *progress = find<QProgressBar>("progressBar");
            if (!progress || progress->maximum() == 0 || progress->value() != progress->maximum())
                return;
            QComboBox *interfaces = find<QComboBox>("comboBox_hw");
            if (interfaces->count() == 0) {
                note(QStringLiteral("finds no interface"));
                stage = Stage::Closed;
                window->close();
                return;
            }
            const QString wanted = qEnvironmentVariable("VELTRAND_DRIVER_INTERFACE");
            for (int i = 0; !wanted.isEmpty() && i < interfaces->count(); ++i) {
                if (interfaces->itemText(i).startsWith(wanted + QLatin1Char(':')))
                    interfaces->setCurrentIndex(i);
            }
            note(QStringLiteral("applies to \"%1\"").arg(interfaces->currentText()));
            stage = Stage::Applying;
            // The press runs the confirmation's event loop: not from inside this timer.
            QTimer::singleShot(0, this, [this] { find<QPushButton>("set_Result_Btn")->click(); });
            return;
        }
        case Stage::Applying:
            return;
        case Stage::WaitToClose:
            if (qEnvironmentVariableIsEmpty("VELTRAND_DRIVER_CLOSE_WHEN")
                || !QFile::exists(qEnvironmentVariable("VELTRAND_DRIVER_CLOSE_WHEN")))
                return;
            note(QStringLiteral("closes the window"));
            stage = Stage::Closed;
            window->close();
            return;
        case Stage::Closed:
            return;
        }
    }

    QTimer timer;
    QPointer<QWidget> window;
    Stage stage = Stage::WaitForWindow;
};

void startDriver()
{
    // The program's children (the shell, nmcli, ping) are not to load it as well.
    qunsetenv("LD_PRELOAD");
    // The program's keeper has no widgets and no user.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        new UserDriver(QCoreApplication::instance());
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(startDriver)
