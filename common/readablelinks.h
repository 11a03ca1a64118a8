// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef READABLELINKS_H
#define READABLELINKS_H

#include <QColor>
#include <QObject>
#include <QString>

class QLabel;
class QWidget;

// Keeps the links of a label readable in the dark theme: the theme's link colour, and a colour a
// link's own style gives it (the about dialog's), are lightened on the window's ground until they
// reach 4.5:1, written into each link's style. The light theme shows the text as its owner set it.
class ReadableLinks : public QObject
{
    Q_OBJECT

public:
    // For as long as the label lives; the keeper is its child.
    static void keep(QLabel *label);
    // For every label of `dialog` that shows a link now.
    static void keepAll(QWidget *dialog);
    // `text` with each link in a colour of its own that reaches 4.5:1 on `ground`: its own
    // colour, or else `link`, lightened or darkened where needed.
    static QString readableText(const QString &text, const QColor &link, const QColor &ground);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ReadableLinks(QLabel *label);
    void follow();

    QLabel *label;
    QString ownText; // the text as its owner set it, links in their own colours
    QString shownText; // the text as this keeper last set it
    bool following = false;
};

#endif // READABLELINKS_H
