#pragma once

#include "platform/dialogs/Dialogs.h"

#include <QStringList>
#include <QVector>

// Stands in for the dialogs: records each one and answers with the scripted result, or with the
// default button when nothing is scripted. Installed for its lifetime.
class ScriptedDialogs : public platform::dialogs::DialogPresenter {
public:
    struct Shown {
        platform::dialogs::DialogRequest request;
        bool plainMessage = false;
        QStringList visibleWindows; // object names of the windows on screen meanwhile
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override;

    int MessageDlg(const platform::dialogs::DialogRequest& request) override;
    void ShowMessage(const QString& text) override;

    QVector<int> answers;
    QVector<Shown> shown;

private:
    platform::dialogs::DialogPresenter* previous_;
};
