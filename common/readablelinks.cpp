// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/readablelinks.h"

#include "common/theme.h"

#include <DGuiApplicationHelper>

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QRegularExpression>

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

QString ReadableLinks::readableText(const QString &text, const QColor &link, const QColor &ground)
{
    // Each anchor's opening tag, its colour if its style gives one.
    static const QRegularExpression anchor(QStringLiteral("<a\\b[^>]*>"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression colour(QStringLiteral("color:\\s*(#[0-9A-Fa-f]{6})"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString readable;
    int from = 0;
    QRegularExpressionMatchIterator anchors = anchor.globalMatch(text);
    while (anchors.hasNext()) {
        const QRegularExpressionMatch tag = anchors.next();
        QString opening = tag.captured(0);
        const QRegularExpressionMatch own = colour.match(opening);
        if (own.hasMatch()) {
            opening.replace(own.capturedStart(), own.capturedLength(),
                            QStringLiteral("color: ")
                                + Theme::readableOn(QColor(own.captured(1)), ground).name());
        } else {
            opening.insert(
                2,
                QStringLiteral(" style=\"color: %1\"").arg(Theme::readableOn(link, ground).name()));
        }
        readable += text.midRef(from, tag.capturedStart() - from) + opening;
        from = tag.capturedEnd();
    }
    return readable + text.midRef(from);
}

void ReadableLinks::follow()
{
    if (following)
        return;
    following = true;
    // A text its owner has set since is the owner's.
    if (label->text() != shownText)
        ownText = label->text();
    QString text = ownText;
    if (Theme::isDark()) {
        // Rich text takes the application's link colour when it is set, whatever the label's
        // palette says; the window's ground shows through the label and its parents.
        text = readableText(ownText, QGuiApplication::palette().color(QPalette::Link),
                            label->window()->palette().color(QPalette::Window));
    }
    shownText = text;
    if (label->text() != text)
        label->setText(text);
    following = false;
}
