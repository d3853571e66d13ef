/*
 * Translates Qt key presses into virtual-key codes and lets a window's handler see them first. An
 * application-wide event filter catches each press at the widget where it starts, converts its key
 * and modifiers, and calls the handler with a copy of the code; the press is consumed when the
 * handler changed that copy. Keys outside F1 to F24, Return, Enter, Escape, Tab, Space, digits and
 * letters map to 0 and go straight to the controls.
 */
#include "platform/ui/KeyPreview.h"

#include <QApplication>
#include <QKeyEvent>

namespace platform::ui {

std::uint16_t VirtualKeyOf(int qtKey) {
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return static_cast<std::uint16_t>(vk::F1 + (qtKey - Qt::Key_F1));
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return vk::Return;
    case Qt::Key_Escape:
        return vk::Escape;
    case Qt::Key_Tab:
        return 9;
    case Qt::Key_Space:
        return 32;
    default:
        break;
    }
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return static_cast<std::uint16_t>(qtKey);
    return 0;
}

bool IsCloseKey(std::uint16_t key, ShiftState shift) {
    // Alt must be the only modifier: Alt+Shift+F4 does not close.
    return key == vk::Escape || (key == vk::F4 && shift == ShiftOf(Shift::Alt));
}

void SwallowFunctionKey(std::uint16_t& key) {
    if (key >= vk::F1 && key <= vk::F12)
        key = vk::Clear;
}

ShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers) {
    ShiftState state = 0;
    if (modifiers & Qt::ShiftModifier)
        state |= ShiftOf(Shift::Shift);
    if (modifiers & Qt::AltModifier)
        state |= ShiftOf(Shift::Alt);
    if (modifiers & Qt::ControlModifier)
        state |= ShiftOf(Shift::Ctrl);
    return state;
}

KeyPreview::KeyPreview(QWidget& window, Handler handler)
    : QObject(&window), window_(window), handler_(std::move(handler)) {
    qApp->installEventFilter(this);
}

KeyPreview::~KeyPreview() {
    qApp->removeEventFilter(this);
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    // A key travels from the window's focused control up to the window; look at it once, where
    // it starts.
    QWidget* first = window_.focusWidget();
    if (!first)
        first = &window_;
    if (watched != first)
        return false;
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    const std::uint16_t original = VirtualKeyOf(keyEvent->key());
    if (original == 0)
        return false;
    std::uint16_t key = original;
    handler_(key, ShiftStateOf(keyEvent->modifiers()));
    // Any change, even to 0, filters the event out, so no control receives it.
    return key != original;
}

} // namespace platform::ui
