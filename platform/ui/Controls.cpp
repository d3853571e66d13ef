/*
 * Provides three adapted Qt controls and a test for Windows system commands. Label keeps its
 * caption as given but shows it with bare line feeds, and shrinks its font lazily: a new caption,
 * a resize or an outside font change only clears fitted_, and the next paint does the fitting.
 * CalcEdit stores its integer and shows it through FormatWhole. SpeedButton lets the style draw an
 * empty button face and places the picture and the caption itself. IsDroppedSystemCommand reads a
 * native Windows message and leaves the decision to KeepsSystemCommand, which is compiled on every
 * platform.
 */
#include "platform/ui/Controls.h"

#include "platform/Formats.h"

#include <QEvent>
#include <QStyleOptionToolButton>
#include <QStylePainter>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace platform::ui {

// given_ starts as the inherited font, so fit() has a base size before any FontChange arrives.
Label::Label(const QString& caption, QWidget* parent) : QLabel(parent), given_(font()) {
    setTextFormat(Qt::PlainText);
    SetCaption(caption);
}

void Label::SetCaption(const QString& caption) {
    caption_ = caption;
    QString shown = caption;
    // Only the shown text loses the CR of each CR LF; Caption() still answers the caption with CR
    // LF.
    setText(shown.replace(QLatin1String("\r\n"), QLatin1String("\n")));
    fitted_ = false;
}

void Label::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // fitting_ marks the change that fit() itself makes, so a shrunken font is never taken as the
    // size asked for; only changes from outside replace given_.
    if (event->type() == QEvent::FontChange && !fitting_) {
        given_ = font();
        fitted_ = false;
    }
}

void Label::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    fitted_ = false;
}

// The size is chosen as the caption is painted, not as it is set: a count set thousands of times
// a second is painted far less often.
void Label::paintEvent(QPaintEvent* event) {
    if (!fitted_)
        fit();
    QLabel::paintEvent(event);
}

bool Label::fits(const QFont& font) const {
    const QRect room = contentsRect();
    return room.contains(
        QFontMetrics(font).boundingRect(room, static_cast<int>(alignment()), text()));
}

// One pixel smaller at a time: a caption a little too wide loses little of its size.
void Label::fit() {
    QFont shown = given_;
    // The given font is tried first, then one pixel smaller at a time down to 6: a 12-pixel font
    // that never fits is tried at 11 through 6 and shown at 6, and a font of 6 pixels or less is
    // never shrunk.
    for (int pixels = QFontInfo(given_).pixelSize() - 1; !fits(shown) && pixels >= 6; --pixels)
        shown.setPixelSize(pixels);
    fitted_ = true;
    if (shown == font())
        return;
    fitting_ = true;
    setFont(shown);
    fitting_ = false;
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

SpeedButton::SpeedButton(QWidget* parent) : QToolButton(parent) {
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

void SpeedButton::SetSpacing(int pixels) {
    spacing_ = pixels;
    update();
}

void SpeedButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // The style draws the button's face; the picture and the caption are placed here.
    QStyleOptionToolButton face = option;
    face.text.clear();
    face.icon = QIcon();
    painter.drawComplexControl(QStyle::CC_ToolButton, face);

    const QSize picture = iconSize();
    // The caption is measured with every '&' taken out, as with mnemonic markers.
    const int captionWidth = fontMetrics().horizontalAdvance(QString(text()).remove(u'&'));
    const int pressed = option.state & QStyle::State_Sunken ? 1 : 0;
    // Picture, gap and caption are centred as one block, shifted one pixel right and down while
    // sunken: in a 100-pixel button with a 16-pixel picture, the 4-pixel gap and a 40-pixel
    // caption, left is (100-16-4-40)/2 = 20.
    const int left = (width() - picture.width() - spacing_ - captionWidth) / 2 + pressed;
    painter.drawPixmap(left, (height() - picture.height()) / 2 + pressed,
                       icon().pixmap(picture, isEnabled() ? QIcon::Normal : QIcon::Disabled));
    painter.drawItemText(
        QRect(left + picture.width() + spacing_, pressed, captionWidth + 1, height()),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, palette(), isEnabled(), text(),
        QPalette::ButtonText);
}

bool KeepsSystemCommand(unsigned long long command, long long position) {
    constexpr unsigned long long Close = 0xF060; // SC_CLOSE
    return command == Close && position != 0;
}

#ifdef Q_OS_WIN
bool IsDroppedSystemCommand(const void* message) {
    const auto* native = static_cast<const MSG*>(message);
    // Ties the literal in KeepsSystemCommand to the Windows constant, so the two cannot drift
    // apart.
    static_assert(SC_CLOSE == 0xF060);
    return native->message == WM_SYSCOMMAND &&
           !KeepsSystemCommand(native->wParam, static_cast<long long>(native->lParam));
}
#endif

} // namespace platform::ui
