#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace platform::ui {

// A label whose caption keeps its CR LF line breaks exactly, shown as lines. A caption that would
// not fit the label in the font it was given is shown in a smaller size of that font, never cut.
class Label : public QLabel {
public:
    explicit Label(const QString& caption, QWidget* parent = nullptr);

    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool fits(const QFont& font) const;
    void fit();

    QString caption_;
    QFont given_; // the font asked for
    bool fitted_ = false;
    bool fitting_ = false;
};

// A numeric edit holding a whole number, shown with the display format "#": no digits for 0.
class CalcEdit : public QLineEdit {
public:
    explicit CalcEdit(QWidget* parent = nullptr);

    int AsInteger() const { return value_; }
    void SetValue(int value);
    // The displayed text.
    QString DisplayText() const { return text(); }

private:
    int value_ = 0;
};

// A flat button that never takes the focus: raised only under the pointer, its picture and caption
// side by side and centred together, with a gap between them.
class SpeedButton : public QToolButton {
public:
    explicit SpeedButton(QWidget* parent = nullptr);

    int Spacing() const { return spacing_; }
    void SetSpacing(int pixels);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int spacing_ = 4;
};

// Whether a window that takes no system command but a close keeps this one (WM_SYSCOMMAND, its
// command code and position parameter): SC_CLOSE exactly, with a position that is not zero. Every
// other command, and a close whose position is zero, is dropped: the window is not moved, sized or
// minimized, and its menu does not open from the keyboard.
bool KeepsSystemCommand(unsigned long long command, long long position);

#ifdef Q_OS_WIN
// A native message that is a system command such a window drops.
bool IsDroppedSystemCommand(const void* message);
#endif

} // namespace platform::ui
