#include "platform/ui/Controls.h"

#include "platform/Formats.h"

namespace platform::ui {

Label::Label(const QString& caption, QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    SetCaption(caption);
}

void Label::SetCaption(const QString& caption) {
    caption_ = caption;
    QString shown = caption;
    setText(shown.replace(QLatin1String("\r\n"), QLatin1String("\n")));
}

CalcEdit::CalcEdit(QWidget* parent) : QLineEdit(parent) {
    setReadOnly(true);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetValue(0);
}

void CalcEdit::SetValue(int value) {
    value_ = value;
    setText(FormatWhole(value));
}

} // namespace platform::ui
