/*
 * Pins down the platform text helpers: conversion of Qt strings to single-byte Windows-1252, and
 * the number, thousands and date formatting that depends on the locale. Each table-driven test
 * loops over its cases under SCOPED_TRACE, so a failure names the case. The separator tests set
 * the process locale through PinnedLocale inside the loop body. RegionalDateTime instead takes its
 * locale as an argument.
 */
#include "platform/Formats.h"
#include "platform/os/AnsiText.h"
#include "tests/support/PinnedLocale.h"

#include <gtest/gtest.h>

TEST(Windows1252, LatinLettersTypographyAndWhatItLacks) {
    struct Case {
        const char16_t* text;
        QByteArray bytes;
    };
    // Characters outside the code page, here Ω and 中, are expected to become one question mark
    // each, and the tab passes through unchanged. The euro sign, curly quotes, dash and Ÿ land in
    // the 0x80–0x9F range.
    for (const Case& c : {Case{u"Ação", "A\xE7\xE3o"}, Case{u"CONCEIÇÃO", "CONCEI\xC7\xC3O"},
                          Case{u"€ ’ “x” – Ÿ", "\x80 \x92 \x93x\x94 \x96 \x9F"},
                          Case{u"Ω 中", "? ?"}, Case{u"a\tb", "a\tb"}}) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        EXPECT_EQ(platform::os::ToWindows1252(QString::fromUtf16(c.text)), c.bytes);
    }
}

TEST(Formats, SeparatorsFollowTheLocale) {
    struct Case {
        const char* locale;
        const char16_t *half, *big, *grouped, *negative, *date;
    };
    for (const Case& c :
         {Case{"pt_BR", u"2,5", u"1234567,125", u"1.234.567", u"-1.000", u"07/03/26"},
          Case{"de_CH", u"2.5", u"1234567.125", u"1’234’567", u"-1’000", u"07.03.26"},
          Case{"C", u"2.5", u"1234567.125", u"1,234,567", u"-1,000", u"07/03/26"}}) {
        SCOPED_TRACE(c.locale);
        // PinnedLocale is built inside the loop body, so each case sets its own locale before any
        // call. Grouping follows the locale, but FloatToStr adds no grouping, as 1234567.125 shows
        // in all three locales.
        PinnedLocale pinned(c.locale);
        EXPECT_EQ(platform::FloatToStr(2.5), QString::fromUtf16(c.half));
        EXPECT_EQ(platform::FloatToStr(1234567.125), QString::fromUtf16(c.big));
        EXPECT_EQ(platform::FormatThousands(1234567), QString::fromUtf16(c.grouped));
        EXPECT_EQ(platform::FormatThousands(-1000), QString::fromUtf16(c.negative));
        // The expectations read mm in this pattern as the month and treat the slash as the
        // locale's date separator: 7 March 2026 gives 07/03/26 under pt_BR and C but 07.03.26
        // under de_CH.
        EXPECT_EQ(platform::FormatDateTime(QStringLiteral("dd/mm/yy"), QDate(2026, 3, 7)),
                  QString::fromUtf16(c.date));
    }
}

// The short date and the long time, seconds included, and no time zone.
TEST(Formats, RegionalDateTimeHasTheSeconds) {
    const QDateTime moment(QDate(2026, 3, 7), QTime(14, 5, 9));
    for (const auto& [locale, text] :
         {std::pair{"pt_BR", u"07/03/2026 14:05:09"}, std::pair{"en_US", u"3/7/26 2:05:09 PM"},
          std::pair{"de_DE", u"07.03.26 14:05:09"}}) {
        SCOPED_TRACE(locale);
        EXPECT_EQ(platform::RegionalDateTime(moment, QLocale(QString::fromLatin1(locale))),
                  QString::fromUtf16(text));
    }
}

TEST(Formats, ShortestFormUpToFifteenDigits) {
    PinnedLocale pinned("pt_BR");
    struct Case {
        double value;
        const char* text;
    };
    // At most fifteen significant digits are kept, so 0.1 + 0.2 prints as 0,3 and 123456789012.345
    // survives whole. Negative zero prints as 0, and 1e15, with sixteen digits, switches to
    // exponent form.
    for (const Case& c :
         {Case{3, "3"}, Case{-0.0, "0"}, Case{0.1 + 0.2, "0,3"}, Case{1234 * 0.001, "1,234"},
          Case{-72.5, "-72,5"}, Case{123456789012.345, "123456789012,345"}, Case{1e15, "1e+15"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(platform::FloatToStr(c.value), QString::fromLatin1(c.text));
    }
    // Below a thousand no separator appears; from 1000 on, pt_BR groups with a dot.
    EXPECT_EQ(platform::FormatThousands(0), QStringLiteral("0"));
    EXPECT_EQ(platform::FormatThousands(999), QStringLiteral("999"));
    EXPECT_EQ(platform::FormatThousands(1000), QStringLiteral("1.000"));
}
