#pragma once

#include <QString>
#include <QVector>
#include <array>
#include <exception>

namespace platform::dialogs {

enum class DialogKind { Warning, Error, Information, Confirmation };

enum class Button { Yes, No, OK, Cancel, Abort, Retry, Ignore, All, NoToAll, YesToAll, Close };
constexpr int ButtonCount = 11;

// The codes a modal dialog answers with (equal to the Windows dialog results for OK, Yes, No).
enum ModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
    mrClose = 11,
};

ModalResult ResultOf(Button button);

// The captions and button texts of the standard dialogs, replaceable for the whole process.
struct DialogTexts {
    std::array<QString, 4> captions;          // by DialogKind
    std::array<QString, ButtonCount> buttons; // by Button

    QString caption(DialogKind kind) const { return captions[static_cast<int>(kind)]; }
    QString button(Button b) const { return buttons[static_cast<int>(b)]; }
};

DialogTexts& StandardTexts();

struct DialogRequest {
    QString text;
    DialogKind kind = DialogKind::Information;
    QVector<Button> buttons;
    Button defaultButton = Button::OK;
};

// Shows standard dialogs modally. The windowed program installs one on widgets; tests install one
// that answers as scripted.
class DialogPresenter {
public:
    virtual ~DialogPresenter() = default;
    virtual int MessageDlg(const DialogRequest& request) = 0;
    // The plain message box: text and one OK button, captioned with the application's title.
    virtual void ShowMessage(const QString& text) = 0;
};

DialogPresenter& Presenter();

// The application's title, the caption of the plain message box.
void SetTitle(const QString& title);
QString Title();

// The report of a failure that no handler caught: its message in an error dialog.
void ShowException(const std::exception& error);
// Installs the presenter for the process and returns the one it replaces (nullptr at first).
DialogPresenter* SetPresenter(DialogPresenter* presenter);

} // namespace platform::dialogs
