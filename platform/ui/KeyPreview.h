#pragma once

#include <QObject>
#include <QWidget>
#include <cstdint>
#include <functional>

namespace platform::ui {

// Virtual-key codes of the keys the windows handle.
namespace vk {
constexpr std::uint16_t Return = 13;
constexpr std::uint16_t Escape = 27;
constexpr std::uint16_t Clear = 12;
constexpr std::uint16_t F1 = 112;
constexpr std::uint16_t F4 = 115;
constexpr std::uint16_t F5 = 116;
constexpr std::uint16_t F8 = 119;
constexpr std::uint16_t F12 = 123;
} // namespace vk

enum class Shift : std::uint8_t { None = 0, Shift = 1, Alt = 2, Ctrl = 4 };
using ShiftState = std::uint8_t;
constexpr ShiftState operator|(Shift a, Shift b) {
    return static_cast<ShiftState>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr ShiftState ShiftOf(Shift s) {
    return static_cast<ShiftState>(s);
}

std::uint16_t VirtualKeyOf(int qtKey);

// The windows' common keys: Esc, and F4 with Alt alone, close a window.
bool IsCloseKey(std::uint16_t key, ShiftState shift);
// Once the window has seen a function key, its code becomes Clear: no control acts on it.
void SwallowFunctionKey(std::uint16_t& key);
ShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers);

// Lets a window see every key pressed in it before its controls do. The handler may change the
// key code; a changed code means the key is consumed and no control receives it.
class KeyPreview : public QObject {
public:
    using Handler = std::function<void(std::uint16_t& key, ShiftState shift)>;

    KeyPreview(QWidget& window, Handler handler);
    ~KeyPreview() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window_;
    Handler handler_;
};

} // namespace platform::ui
