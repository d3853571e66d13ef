#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

// Acts on the next modal dialog as soon as it is open (a real dialog never waits for a person).
inline void WhenModalOpens(std::function<void(QWidget& dialog)> act) {
    QTimer::singleShot(0, [act = std::move(act)]() mutable {
        if (QWidget* dialog = QApplication::activeModalWidget())
            act(*dialog);
        else
            WhenModalOpens(std::move(act));
    });
}
