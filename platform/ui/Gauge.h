#pragma once

#include "platform/ui/GaugeRange.h"

#include <QWidget>

namespace platform::ui {

// A pie that fills clockwise from twelve o'clock with the share done and prints the percentage.
class Gauge : public QWidget, public GaugeRange {
public:
    explicit Gauge(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changed() override;
};

} // namespace platform::ui
