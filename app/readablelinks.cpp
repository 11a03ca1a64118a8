// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/readablelinks.h"

#include "app/theme.h"

#include <DGuiApplicationHelper>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QRegularExpression>

// Keeps the links of a label legible on a dark theme and gives them back their own colours on a
// light one. keep() attaches one keeper to a label as its child, and theme or palette changes lead
// to follow(), which works out the link colour and the text afresh from the inherited and the
// owner's values.
DGUI_USE_NAMESPACE

void ReadableLinks::keep(QLabel *label)
{
    if (label && !label->findChild<ReadableLinks *>(QString(), Qt::FindDirectChildrenOnly))
        new ReadableLinks(label);
}

void ReadableLinks::keepAll(QWidget *dialog)
{
    const QList<QLabel *> labels = dialog->findChildren<QLabel *>();
    for (QLabel *label : labels) {
        // Labels without a link at this moment get no keeper, even if one is set later.
        if (label->text().contains(QLatin1String("<a ")))
            keep(label);
    }
}

ReadableLinks::ReadableLinks(QLabel *label)
    : QObject(label)
    , label(label)
{
    label->installEventFilter(this);
    // The palette may change before or after the theme says so.
    connect(DGuiApplicationHelper::instance(), &DGuiApplicationHelper::themeTypeChanged, this,
            &ReadableLinks::follow);
    follow();
}

bool ReadableLinks::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == label && event->type() == QEvent::PaletteChange)
        follow();
    return QObject::eventFilter(watched, event);
}

void ReadableLinks::follow()
{
    // Setting the palette below sends a PaletteChange straight back through eventFilter(), which
    // would otherwise start this again.
    if (following)
        return;
    following = true;
    const bool dark = Theme::isDark();
    // What the label would show without this keeper: its parent's colours, over the window's
    // ground (the label and its parents are see-through).
    const QWidget *parent = label->parentWidget();
    // The label's own palette may already hold an adjusted link colour, so it is no starting
    // point.
    const QPalette inherited = parent ? parent->palette() : QApplication::palette(label);
    const QColor ground = label->window()->palette().color(QPalette::Window);

    const QColor link = inherited.color(QPalette::Link);
    QPalette colours = label->palette();
    colours.setColor(QPalette::Link, dark ? Theme::readableOn(link, ground) : link);
    if (colours.color(QPalette::Link) != label->palette().color(QPalette::Link))
        label->setPalette(colours);

    // A text its owner has set since is the owner's.
    if (label->text() != shownText)
        ownText = label->text();
    QString text = ownText;
    if (dark) {
        static const QRegularExpression ownColour(QStringLiteral("color:\\s*(#[0-9A-Fa-f]{6})"));
        // Matches come from ownText while the edits go to the copy, so replacements of another
        // length do not shift them.
        QRegularExpressionMatchIterator it = ownColour.globalMatch(ownText);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            const QColor readable = Theme::readableOn(QColor(match.captured(1)), ground);
            text.replace(match.captured(0), QStringLiteral("color: ") + readable.name());
        }
    }
    // Remembered so that the next run can tell this text from one the owner has set.
    shownText = text;
    if (label->text() != text)
        label->setText(text);
    following = false;
}
