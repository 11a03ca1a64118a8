// SPDX-License-Identifier: GPL-3.0-or-later
#include "messageboxanswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

// Polls every 5 ms for an open modal message box and answers it from within the event loop, which
// keeps turning while a box blocks the code that opened it. poll() takes a snapshot of the box,
// picks the answer, stores the record, lets the inspector look and then presses the button. The
// describing and waiting methods read only the stored records, so they work after the boxes are
// gone.
MessageBoxAnswerer::MessageBoxAnswerer()
{
    connect(&timer, &QTimer::timeout, this, &MessageBoxAnswerer::poll);
    timer.start(5);
}

QString MessageBoxAnswerer::buttonNames(QMessageBox::StandardButtons buttons)
{
    QStringList names;
    if (buttons.testFlag(QMessageBox::Ok))
        names << QStringLiteral("Ok");
    if (buttons.testFlag(QMessageBox::Yes))
        names << QStringLiteral("Yes");
    if (buttons.testFlag(QMessageBox::No))
        names << QStringLiteral("No");
    return names.isEmpty() ? QStringLiteral("NoButton") : names.join(QLatin1Char(' '));
}

QString MessageBoxAnswerer::describe(int index) const
{
    const Seen seen = boxes.value(index);
    const QString icon = seen.icon == QMessageBox::Warning ? QStringLiteral("warning")
        : seen.icon == QMessageBox::Information            ? QStringLiteral("information")
                                                           : QStringLiteral("other");
    return QStringList { icon,      seen.parentRole,           seen.title,
                         seen.text, buttonNames(seen.buttons), buttonNames(seen.defaultButton) }
        .join(QStringLiteral(" | "));
}

QStringList MessageBoxAnswerer::described() const
{
    QStringList all;
    for (int i = 0; i < boxes.size(); ++i)
        all << describe(i);
    return all;
}

bool MessageBoxAnswerer::waitForBoxes(int count, int timeoutMs) const
{
    // qWaitFor keeps processing events, so the timer goes on polling during the wait.
    return QTest::qWaitFor([&] { return boxes.size() >= count; }, timeoutMs);
}

void MessageBoxAnswerer::poll()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || box->property("veltrandAnswered").toBool())
        return;
    // Marked before anything else happens: if the inspector runs an event loop, the timer fires
    // again with this box still open, and the mark keeps it from being recorded twice.
    box->setProperty("veltrandAnswered", true);

    Seen seen;
    seen.parent = box->parentWidget();
    // A box without a parent gives a null window here and ends up with the role "other".
    const auto *mainWindow
        = qobject_cast<QMainWindow *>(seen.parent ? seen.parent->window() : nullptr);
    seen.parentRole = !mainWindow                    ? QStringLiteral("other")
        : seen.parent == mainWindow                  ? QStringLiteral("window")
        : seen.parent == mainWindow->centralWidget() ? QStringLiteral("centralWidget")
                                                     : QStringLiteral("other");
    seen.icon = box->icon();
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.description = box->accessibleDescription();
    seen.buttons = box->standardButtons();
    seen.defaultButton
        = box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton;
    QMessageBox::StandardButton answer
        = answers.isEmpty() ? QMessageBox::NoButton : answers.takeFirst();
    // A queued NoButton counts like an empty queue: a box with Ok gets Ok, one with Yes and No
    // gets No.
    if (answer == QMessageBox::NoButton)
        answer = seen.buttons.testFlag(QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::No;
    seen.pressed = answer;
    // Stored before the click, because the click closes the box and lets the code that waits for
    // it go on.
    boxes << seen;
    if (inspector)
        inspector(seen);
    // A box that lacks the chosen button gives null here and is closed by reject().
    if (QAbstractButton *button = box->button(answer))
        button->click();
    else
        box->reject();
}
