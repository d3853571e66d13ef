/*
 * Turns numbers and dates into text using one set of separators. The set is read from the system's
 * locale the first time it is asked for and kept in Separators. Tests can overwrite it through the
 * returned reference.
 */
#include "platform/Formats.h"

namespace platform {

FormatSeparators FormatSeparators::Of(const QLocale& locale) {
    QString date = QStringLiteral("/");
    // The first character that is not a letter, a space or a quote is the separator: "dd.MM.yyyy"
    // gives "."; a format with none keeps "/".
    for (const QChar c : locale.dateFormat(QLocale::ShortFormat))
        if (!c.isLetter() && !c.isSpace() && c != u'\'') {
            date = c;
            break;
        }
    return {locale.decimalPoint(), locale.groupSeparator(), date};
}

FormatSeparators& Separators() {
    static FormatSeparators separators = FormatSeparators::Of(QLocale::system());
    return separators;
}

QString FormatDateTime(const QString& format, const QDate& date) {
    QString qtFormat = format;
    // "dd/mm/yyyy" becomes "dd/MM/yyyy", then "dd-MM-yyyy" where the separator is "-".
    qtFormat.replace(u'm', u'M');
    qtFormat.replace(u'/', Separators().date);
    return date.toString(qtFormat);
}

QString RegionalDateTime(const QDateTime& value, const QLocale& locale) {
    QString format;
    bool quoted = false;
    // Unquoted t's are dropped and quoted text is copied whole, so "HH:mm:ss t" becomes "HH:mm:ss
    // " and simplified trims it.
    for (const QChar c : locale.timeFormat(QLocale::LongFormat)) {
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c != u't')
            format += c;
    }
    return locale.toString(value.date(), QLocale::ShortFormat) + u' ' +
           locale.toString(value.time(), format.simplified());
}

QString FloatToStr(double value) {
    // Minus zero equals zero and prints like it.
    QString text = QString::number(value == 0 ? 0.0 : value, 'g', 15);
    return text.replace(u'.', Separators().decimal);
}

QString FormatThousands(qint64 value) {
    // Negating through quint64 keeps the lowest qint64, whose magnitude no qint64 holds. "1234567"
    // takes separators at 4, then at 1.
    QString digits = QString::number(value < 0 ? -static_cast<quint64>(value) : value);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, Separators().thousand);
    return value < 0 ? u'-' + digits : digits;
}

} // namespace platform
