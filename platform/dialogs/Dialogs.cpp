/*
 * Keeps the dialog state of the whole process in file-level variables: the installed presenter,
 * the application's title and the standard texts. Presenter throws an Exception while no presenter
 * is installed, so ShowException, and any dialog shown before SetPresenter, raises instead of
 * showing.
 */
#include "platform/dialogs/Dialogs.h"

#include "platform/Exception.h"

namespace platform::dialogs {

namespace {

DialogPresenter* installed = nullptr;
// Kept apart from Qt's application display name, which Qt appends to every caption on a real
// display: each window and dialog shows its own caption alone.
QString title;

} // namespace

ModalResult ResultOf(Button button) {
    // The array is indexed in Button's order, so both must list the buttons in the same order.
    // Button::Cancel, at index 3, gives mrCancel.
    static constexpr std::array<ModalResult, ButtonCount> results{
        mrYes,    mrNo,  mrOk,      mrCancel,   mrAbort, mrRetry,
        mrIgnore, mrAll, mrNoToAll, mrYesToAll, mrClose};
    return results[static_cast<int>(button)];
}

DialogTexts& StandardTexts() {
    // The texts are built once, on the first call, and returned by reference, so a change made
    // through the result holds for every later caller.
    static DialogTexts texts{{QStringLiteral("Warning"), QStringLiteral("Error"),
                              QStringLiteral("Information"), QStringLiteral("Confirm")},
                             {QStringLiteral("&Yes"), QStringLiteral("&No"), QStringLiteral("OK"),
                              QStringLiteral("Cancel"), QStringLiteral("&Abort"),
                              QStringLiteral("&Retry"), QStringLiteral("&Ignore"),
                              QStringLiteral("&All"), QStringLiteral("N&o to All"),
                              QStringLiteral("Yes to &All"), QStringLiteral("&Close")}};
    return texts;
}

DialogPresenter& Presenter() {
    if (!installed)
        throw Exception(QStringLiteral("Nenhum apresentador de diálogos está instalado"));
    return *installed;
}

void SetTitle(const QString& text) {
    title = text;
}

QString Title() {
    return title;
}

void ShowException(const std::exception& error) {
    Presenter().MessageDlg({MessageOf(error), DialogKind::Error, {Button::OK}, Button::OK});
}

// Returning the previous presenter lets a caller, such as a test, put it back afterwards.
DialogPresenter* SetPresenter(DialogPresenter* presenter) {
    DialogPresenter* previous = installed;
    installed = presenter;
    return previous;
}

} // namespace platform::dialogs
