#pragma once

#include "platform/dialogs/Dialogs.h"

namespace platform::ui {

// The standard dialogs on Qt widgets, with the process's captions and button texts.
class WidgetDialogs : public dialogs::DialogPresenter {
public:
    int MessageDlg(const dialogs::DialogRequest& request) override;
    void ShowMessage(const QString& text) override;
};

// The object name of the standard dialog's buttons, so that tests can find them.
QString ButtonObjectName(dialogs::Button button);

} // namespace platform::ui
