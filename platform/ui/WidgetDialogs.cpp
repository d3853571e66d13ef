/*
 * Shows the standard dialogs as modal Qt message boxes. Each requested button becomes an
 * accept-role push button whose object name carries its dialog result, and once the box closes
 * that name maps the clicked button back to the result. Esc and closing the box choose the first
 * of Cancel, No and OK that the request holds.
 */
#include "platform/ui/WidgetDialogs.h"

#include "platform/ui/Application.h"

#include <QMessageBox>
#include <QPushButton>
#include <optional>

namespace platform::ui {

using dialogs::Button;
using dialogs::DialogKind;

namespace {

QMessageBox::Icon iconOf(DialogKind kind) {
    switch (kind) {
    case DialogKind::Warning:
        return QMessageBox::Warning;
    case DialogKind::Error:
        return QMessageBox::Critical;
    case DialogKind::Information:
        return QMessageBox::Information;
    case DialogKind::Confirmation:
        return QMessageBox::Question;
    }
    // Reached only for a kind outside the four listed; such a box gets no icon.
    return QMessageBox::NoIcon;
}

// The button that Esc and the title bar's close choose: Cancel, else No, else OK.
std::optional<Button> escapeButtonOf(const QVector<Button>& buttons) {
    for (Button button : {Button::Cancel, Button::No, Button::OK})
        if (buttons.contains(button))
            return button;
    return std::nullopt;
}

// Texts keep CR LF line breaks; a label wants a bare line feed.
QString forDisplay(QString text) {
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

} // namespace

QString ButtonObjectName(Button button) {
    return QStringLiteral("button%1").arg(static_cast<int>(dialogs::ResultOf(button)));
}

int WidgetDialogs::MessageDlg(const dialogs::DialogRequest& request) {
    const auto& texts = dialogs::StandardTexts();
    QMessageBox box(iconOf(request.kind), texts.caption(request.kind), forDisplay(request.text));
    box.setTextFormat(Qt::PlainText);
    const auto escapeButton = escapeButtonOf(request.buttons);
    for (Button button : request.buttons) {
        // Every button takes AcceptRole: roles play no part in the answer, which comes from the
        // object name.
        QPushButton* pushButton = box.addButton(texts.button(button), QMessageBox::AcceptRole);
        pushButton->setObjectName(ButtonObjectName(button));
        if (button == request.defaultButton)
            box.setDefaultButton(pushButton);
        if (button == escapeButton)
            box.setEscapeButton(pushButton);
    }
    box.exec();
    for (Button button : request.buttons)
        if (box.clickedButton() && box.clickedButton()->objectName() == ButtonObjectName(button))
            return dialogs::ResultOf(button);
    return dialogs::mrNone;
}

void WidgetDialogs::ShowMessage(const QString& text) {
    // The plain message has no icon and carries the process title, not a kind's caption; its
    // single OK answers both Enter and Esc.
    QMessageBox box(QMessageBox::NoIcon, Title(), forDisplay(text));
    box.setTextFormat(Qt::PlainText);
    QPushButton* ok =
        box.addButton(dialogs::StandardTexts().button(Button::OK), QMessageBox::AcceptRole);
    ok->setObjectName(ButtonObjectName(Button::OK));
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
}

} // namespace platform::ui
