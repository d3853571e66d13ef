#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QWidget;

namespace platform::ui {

// Holds a window's repaints to at most one per interval while it is on. Long work that changes
// the window's captions and gauges many times a second and processes its events each time would
// otherwise spend more on painting than on the work; what no one can see is skipped. A repaint
// held back is made once the interval is over, at the next turn of the event loop, or at once when
// the throttle is turned off, so the state the window is left in is always the one on screen.
class PaintThrottle : public QObject {
public:
    PaintThrottle(QWidget& window, int intervalMs);

    void SetActive(bool active);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window_;
    int interval_;
    bool active_ = false;
    QElapsedTimer lastPaint_;
    QTimer heldBack_;
};

} // namespace platform::ui
