#include "platform/ui/BusyCursor.h"

#include "platform/db/Busy.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>

namespace platform::ui {

namespace {

class WaitCursor {
public:
    WaitCursor() {
        restore_.setSingleShot(true);
        QObject::connect(&restore_, &QTimer::timeout, [this] { restoreWhenIdle(); });
    }

    void Busy(bool busy) {
        running_ = busy;
        if (!busy) {
            sinceLast_.start();
            if (!restore_.isActive())
                restore_.start(BusyCursorLingerMs);
        } else if (!shown_) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            shown_ = true;
        }
    }

private:
    // The timer is armed once per pause, not once per statement: a statement that ended since
    // pushes the restore on by what is left of the pause.
    void restoreWhenIdle() {
        if (!shown_ || running_)
            return;
        if (const qint64 idle = sinceLast_.elapsed(); idle < BusyCursorLingerMs) {
            restore_.start(static_cast<int>(BusyCursorLingerMs - idle));
            return;
        }
        QGuiApplication::restoreOverrideCursor();
        shown_ = false;
    }

    QTimer restore_;
    QElapsedTimer sinceLast_;
    bool shown_ = false;
    bool running_ = false;
};

} // namespace

void InstallBusyCursor() {
    static WaitCursor* cursor = new WaitCursor;
    platform::db::SetBusyHook([](bool busy) { cursor->Busy(busy); });
}

} // namespace platform::ui
