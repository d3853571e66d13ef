/*
 * Runs the Qt event loop and pumps pending events, and decides before the application object
 * exists whether a window system can be reached. Run skips the loop and answers 0 when termination
 * was already asked for. The environment-reading overload only gathers three variables; the
 * overload that takes them as arguments makes the whole judgement.
 */
#include "platform/ui/Application.h"

#include <QApplication>
#include <algorithm>

namespace platform::ui {

void ProcessMessages() {
    QApplication::processEvents();
}

int Run() {
    return Terminated() ? 0 : QApplication::exec();
}

bool WindowSystemAvailable() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    return WindowSystemAvailable(qEnvironmentVariable("QT_QPA_PLATFORM"),
                                 qEnvironmentVariable("DISPLAY"),
                                 qEnvironmentVariable("WAYLAND_DISPLAY"));
#else
    return true;
#endif
}

// Qt tries the platforms of a list separated by ';' in turn; each may carry options after ':'.
bool WindowSystemAvailable(const QString& platform, const QString& display,
                           const QString& waylandDisplay) {
    // A blank or all-space platform counts as none, and then either display is enough.
    if (platform.trimmed().isEmpty())
        return !display.isEmpty() || !waylandDisplay.isEmpty();
    const QStringList candidates = platform.split(u';', Qt::SkipEmptyParts);
    return std::any_of(candidates.begin(), candidates.end(), [&](const QString& candidate) {
        // Options after the first ':' are dropped, so "wayland:x" gives "wayland"; startsWith also
        // admits names such as "wayland-egl".
        const QString name = candidate.section(u':', 0, 0).trimmed();
        if (name == QLatin1String("xcb"))
            return !display.isEmpty();
        if (name.startsWith(QLatin1String("wayland")))
            return !waylandDisplay.isEmpty();
        return true;
    });
}

} // namespace platform::ui
