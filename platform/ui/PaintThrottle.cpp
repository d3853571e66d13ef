#include "platform/ui/PaintThrottle.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace platform::ui {

PaintThrottle::PaintThrottle(QWidget& window, int intervalMs)
    : QObject(&window), window_(window), interval_(intervalMs) {
    heldBack_.setSingleShot(true);
    // The widgets' dirty regions are still marked: a new request paints them all at once.
    connect(&heldBack_, &QTimer::timeout, this, [this] {
        QCoreApplication::postEvent(&window_, new QEvent(QEvent::UpdateRequest),
                                    Qt::LowEventPriority);
    });
    window.installEventFilter(this);
}

void PaintThrottle::SetActive(bool active) {
    active_ = active;
    if (active || !heldBack_.isActive())
        return;
    // Work that blocks may follow: it must not wait for the next turn of the event loop.
    heldBack_.stop();
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(&window_, &request);
}

// A window paints its changed widgets when it receives an update request, posted by update()
// or sent by repaint().
bool PaintThrottle::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &window_ || event->type() != QEvent::UpdateRequest)
        return false;
    if (active_ && lastPaint_.isValid() && lastPaint_.elapsed() < interval_) {
        if (!heldBack_.isActive())
            heldBack_.start(static_cast<int>(interval_ - lastPaint_.elapsed()));
        return true;
    }
    heldBack_.stop();
    lastPaint_.start();
    return false;
}

} // namespace platform::ui
