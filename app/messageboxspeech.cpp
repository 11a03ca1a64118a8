// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/messageboxspeech.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>

namespace {
class BoxWatcher : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Show comes before the box is mapped, and so before a screen reader looks at it.
        if (event->type() == QEvent::Show) {
            if (auto *box = qobject_cast<QMessageBox *>(watched)) {
                QString text = box->text();
                if (!box->informativeText().isEmpty())
                    text += QLatin1Char('\n') + box->informativeText();
                box->setAccessibleDescription(text);
            }
        }
        return false;
    }
};
} // namespace

namespace MessageBoxSpeech {
void install(QApplication &app)
{
    app.installEventFilter(new BoxWatcher(&app));
}
} // namespace MessageBoxSpeech
