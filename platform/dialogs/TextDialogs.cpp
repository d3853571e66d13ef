/*
 * Prints each dialog's text and answers at once with its default button's result.
 */
#include "platform/dialogs/TextDialogs.h"

namespace platform::dialogs {

int TextDialogs::MessageDlg(const DialogRequest& request) {
    print(request.text);
    return ResultOf(request.defaultButton);
}

void TextDialogs::ShowMessage(const QString& text) {
    print(text);
}

// Windows line breaks become plain ones and trailing breaks are dropped, so each text ends with
// exactly one break. The flush shows it at once.
void TextDialogs::print(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    while (text.endsWith(u'\n'))
        text.chop(1);
    QTextStream& stream = failures_ ? errors_ : output_;
    stream << text << '\n';
    stream.flush();
}

} // namespace platform::dialogs
