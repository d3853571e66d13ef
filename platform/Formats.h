#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

namespace platform {

// The process-wide short date format, in the platform's notation (d, m, y; "mm" is the month).
inline QString& ShortDateFormat() {
    static QString format = QStringLiteral("dd/mm/yyyy");
    return format;
}

// The separators of the process-wide format settings. They come from the system's locale when
// first asked for; tests pin them to a locale of their choice.
struct FormatSeparators {
    QString decimal;
    QString thousand;
    QString date;

    static FormatSeparators Of(const QLocale& locale);
};
FormatSeparators& Separators();

// A date in the platform's notation, "/" standing for the date separator.
QString FormatDateTime(const QString& format, const QDate& date);

inline QString FormatShortDate(const QDate& date) {
    return FormatDateTime(ShortDateFormat(), date);
}

// A date and time in the machine's regional settings: the short date and the long time, with its
// seconds. Qt's long time also names the time zone, which the regional time format of Windows
// does not: that is left out.
QString RegionalDateTime(const QDateTime& value, const QLocale& locale = QLocale());

// The shortest general form with up to 15 significant digits, with the decimal separator and no
// grouping: 2.5 is "2,5" where the separator is a comma, 3 is "3".
QString FloatToStr(double value);

// A whole number with the thousands separator between groups of three digits.
QString FormatThousands(qint64 value);

// A whole number in the display format "#": no digit at all for zero.
inline QString FormatWhole(int value) {
    return value == 0 ? QString() : QString::number(value);
}

} // namespace platform
