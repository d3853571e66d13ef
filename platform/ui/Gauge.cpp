#include "platform/ui/Gauge.h"

#include <QPainter>
#include <QPainterPath>

namespace platform::ui {

Gauge::Gauge(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

// Long work processes its events in every pass: the gauge is painted at the next turn of the
// event loop, together with whatever else changed since the last one.
void Gauge::changed() {
    update();
}

void Gauge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = QRectF(rect()).adjusted(1, 1, -1, -1);
    const QString percent = QStringLiteral("%1%").arg(PercentDone());

    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    painter.drawEllipse(circle);

    QPainterPath pie;
    pie.moveTo(circle.center());
    pie.arcTo(circle, 90.0, -360.0 * PercentDone() / 100.0);
    pie.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawPath(pie);

    // The number reads black on the empty part and white on the filled part.
    painter.setFont(font());
    QPainterPath outside;
    outside.addRect(rect());
    painter.save();
    painter.setClipPath(outside.subtracted(pie));
    painter.setPen(Qt::black);
    painter.drawText(rect(), Qt::AlignCenter, percent);
    painter.restore();
    painter.setClipPath(pie);
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, percent);
}

} // namespace platform::ui
