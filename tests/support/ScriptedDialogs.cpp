/*
 * Replaces the program's dialog presenter for the object's lifetime, recording each dialog
 * together with the windows visible at that moment.
 */
#include "tests/support/ScriptedDialogs.h"

#include <QApplication>
#include <QWidget>

namespace {

QStringList visibleWindows() {
    QStringList names;
    // Without a QApplication there are no widgets to list, so the list stays empty.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return names;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible())
            names.append(widget->objectName());
    return names;
}

} // namespace

ScriptedDialogs::ScriptedDialogs() : previous_(platform::dialogs::SetPresenter(this)) {}

ScriptedDialogs::~ScriptedDialogs() {
    platform::dialogs::SetPresenter(previous_);
}

int ScriptedDialogs::MessageDlg(const platform::dialogs::DialogRequest& request) {
    shown.append({request, false, visibleWindows()});
    // Scripted answers are used first in, first out; once none remain, the default button's result
    // is returned.
    if (!answers.isEmpty())
        return answers.takeFirst();
    return platform::dialogs::ResultOf(request.defaultButton);
}

void ScriptedDialogs::ShowMessage(const QString& text) {
    shown.append({{text,
                   platform::dialogs::DialogKind::Information,
                   {platform::dialogs::Button::OK},
                   platform::dialogs::Button::OK},
                  true,
                  visibleWindows()});
}
