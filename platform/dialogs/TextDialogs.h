#pragma once

#include "platform/dialogs/Dialogs.h"

#include <QTextStream>

namespace platform::dialogs {

// The standard dialogs on a terminal: each dialog's text is printed, with plain line breaks, and
// answered at once with its default button, since nobody sits at a run from a script. Dialogs
// go to the error stream, where a refusal to start belongs, unless the caller says that what
// follows reports no failure.
class TextDialogs : public DialogPresenter {
public:
    TextDialogs(QTextStream& output, QTextStream& errors) : output_(output), errors_(errors) {}

    void ReportFailures(bool failures) { failures_ = failures; }

    int MessageDlg(const DialogRequest& request) override;
    void ShowMessage(const QString& text) override;

private:
    void print(QString text);

    QTextStream& output_;
    QTextStream& errors_;
    bool failures_ = true;
};

} // namespace platform::dialogs
