// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef MESSAGEBOXANSWERER_H
#define MESSAGEBOXANSWERER_H

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

// Watches for modal message boxes while it lives, records what each one showed and presses a
// button in it: the next queued answer, or else the box's escape/Ok button.
class MessageBoxAnswerer : public QObject
{
public:
    struct Seen
    {
        QPointer<QWidget> parent;
        // "window" where the parent is a main window, "centralWidget" where it is the central
        // widget of one, "other" otherwise
        QString parentRole;
        QMessageBox::Icon icon;
        QString title;
        QString text;
        QString description; // what assistive tools read as the box's description
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
        QMessageBox::StandardButton pressed;
    };

    MessageBoxAnswerer();

    // "Ok", "Yes No", ...: the standard buttons among `buttons`, or "NoButton".
    static QString buttonNames(QMessageBox::StandardButtons buttons);

    void answerWith(QMessageBox::StandardButton button) { answers << button; }
    // Called for each box while it is still open, just before it is answered.
    void whileOpen(std::function<void(const Seen &)> inspect) { inspector = std::move(inspect); }
    const QList<Seen> &seen() const { return boxes; }
    // "icon | parent | title | text | buttons | default button" of box `index`, the parent told
    // by its role. The default is the one the box showed: given none, QMessageBox makes its
    // accepting button the default.
    QString describe(int index) const;
    // Every box so far, described so.
    QStringList described() const;
    void clear() { boxes.clear(); }
    // Waits until `count` boxes have been answered.
    bool waitForBoxes(int count, int timeoutMs = 10000) const;

private:
    void poll();

    QTimer timer;
    QList<QMessageBox::StandardButton> answers;
    QList<Seen> boxes;
    std::function<void(const Seen &)> inspector;
};

#endif // MESSAGEBOXANSWERER_H
