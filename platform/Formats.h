#pragma once

#include <QDate>
#include <QString>

namespace platform {

// The process-wide short date format, in the platform's notation (d, m, y; "mm" is the month).
inline QString& ShortDateFormat() {
    static QString format = QStringLiteral("dd/mm/yyyy");
    return format;
}

inline QString FormatShortDate(const QDate& date) {
    QString qtFormat = ShortDateFormat();
    qtFormat.replace(u'm', u'M');
    return date.toString(qtFormat);
}

// A whole number in the display format "#": no digit at all for zero.
inline QString FormatWhole(int value) {
    return value == 0 ? QString() : QString::number(value);
}

} // namespace platform
