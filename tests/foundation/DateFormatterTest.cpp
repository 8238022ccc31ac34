/*
 * Checks Date's two epochs and its arithmetic, the test clock behind Date::now, calendar fields
 * and locale parts from DateEnvironment, and DateFormatter patterns and styles. dateAt turns a
 * wall-clock time in a zone into a Date through milliseconds since 1970, divided as a double so
 * fractions of a second are kept. The expected texts rely on TestEnvironment starting in UTC with
 * English US formats. Each later change of zone or locale through DateEnvironment holds until that
 * environment ends.
 */
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/DateEnvironment.h"
#include "tests/support/TestEnvironment.h"

#include <QDateTime>
#include <gtest/gtest.h>

using platform::Date;
using platform::DateEnvironment;
using platform::DateFormatter;
using testing_support::TestEnvironment;

namespace {
// A wall-clock date in the given zone.
Date dateAt(int year, int month, int day, int hour, int minute, int second = 0,
            const QTimeZone& zone = QTimeZone::utc()) {
    // QDateTime takes the zone explicitly, so the same wall time in another zone gives a different
    // instant.
    QDateTime when(QDate(year, month, day), QTime(hour, minute, second), zone);
    return Date::dateWithTimeIntervalSince1970(when.toMSecsSinceEpoch() / 1000.0);
}
} // namespace

TEST(DateTest, BothEpochsAndThePercentFText) {
    const Date reference = Date::dateWithTimeIntervalSinceReferenceDate(0);
    // Reference-date 0 lies 978307200 seconds after 1970; the next check subtracts that same
    // offset and keeps the .5 fraction.
    EXPECT_DOUBLE_EQ(reference.timeIntervalSince1970(), 978307200.0);
    const Date date = Date::dateWithTimeIntervalSince1970(1355390700.5);
    EXPECT_DOUBLE_EQ(date.timeIntervalSinceReferenceDate(), 1355390700.5 - 978307200.0);
    EXPECT_DOUBLE_EQ(date.dateByAddingTimeInterval(60).timeIntervalSinceDate(date), 60.0);
    EXPECT_LT(reference, date);
    // secondsString always prints six decimals: 1355390700.5 gives "1355390700.500000" and 0 gives
    // "0.000000".
    EXPECT_EQ(platform::secondsString(1355390700.5), "1355390700.500000");
    EXPECT_EQ(platform::secondsString(0), "0.000000");
}

TEST(DateTest, NowInTestsStartsFixedAndMovesWithTheMockClock) {
    TestEnvironment env;
    // now starts at kWallClockStart and follows env.advance; setNowProvider then replaces the
    // clock with one that always answers 1000.
    EXPECT_DOUBLE_EQ(Date::now().timeIntervalSince1970(), TestEnvironment::kWallClockStart);
    env.advance(420);
    EXPECT_DOUBLE_EQ(platform::timeIntervalSince1970Now(), TestEnvironment::kWallClockStart + 420);
    DateEnvironment::setNowProvider([] { return 1000.0; });
    EXPECT_DOUBLE_EQ(Date::now().timeIntervalSince1970(), 1000.0);
}

TEST(DateTest, CalendarFieldsFollowTheTimeZone) {
    TestEnvironment env;
    // 14 Dec 2026 03:30 UTC is still the 13th, a Sunday, in New York.
    const Date date = dateAt(2026, 12, 14, 3, 30);
    const auto utc = DateEnvironment::components(date);
    EXPECT_EQ(utc.year, 2026);
    EXPECT_EQ(utc.month, 12);
    EXPECT_EQ(utc.day, 14);
    EXPECT_EQ(utc.hour, 3);
    // Weekdays count Sunday as 1, so Monday is 2.
    EXPECT_EQ(utc.weekday, 2); // Monday
    // Only the zone changes, not the instant: 03:30 UTC shows as 22:30 on the day before, so day
    // and weekday both drop by one.
    DateEnvironment::setTimeZone(QTimeZone("America/New_York"));
    const auto local = DateEnvironment::components(date);
    EXPECT_EQ(local.day, 13);
    EXPECT_EQ(local.hour, 22);
    EXPECT_EQ(local.weekday, 1); // Sunday
}

TEST(DateTest, LocaleIdentifierAndCountry) {
    TestEnvironment env;
    struct Case {
        const char* identifier;
        const char* country;
    };
    // The country is the part after the language, with a script such as Hans skipped and a suffix
    // such as .UTF-8 dropped; "en" has no country, so it is empty. The identifier itself comes
    // back unchanged.
    for (const Case& c : {Case{"en_US", "US"}, Case{"fr_FR", "FR"}, Case{"en", ""}, Case{"zh_Hans_CN", "CN"},
                          Case{"de_DE.UTF-8", "DE"}}) {
        DateEnvironment::setLocale(c.identifier);
        EXPECT_EQ(DateEnvironment::localeIdentifier(), c.identifier);
        EXPECT_EQ(DateEnvironment::countryCode(), c.country) << c.identifier;
    }
}

TEST(DateFormatterTest, PatternsFormatLikeTheirIcuMeaning) {
    TestEnvironment env;
    struct Case {
        const char* pattern;
        Date date;
        const char* expected;
    };
    // H has no leading zero and HH has one; SSS is milliseconds; h is the 12-hour clock with a
    // giving AM or PM; EEE and EEEE are weekday names, MMM and MMMM month names; yy is two digits;
    // quoted text is literal, with '' standing for one quote; Z is the zone offset.
    const Case cases[] = {
        // The share stamp: hours without and minutes with a leading zero.
        {"yyyy-MM-dd - H-mm", dateAt(2012, 12, 13, 9, 5), "2012-12-13 - 9-05"},
        {"yyyy-MM-dd - H-mm", dateAt(2012, 1, 2, 23, 59), "2012-01-02 - 23-59"},
        {"HH:mm:ss.SSS", dateAt(2026, 12, 14, 0, 0, 7).dateByAddingTimeInterval(0.25), "00:00:07.250"},
        {"h:mm a", dateAt(2026, 12, 14, 0, 7), "12:07 AM"},
        {"h:mm a", dateAt(2026, 12, 14, 15, 7), "3:07 PM"},
        {"EEE, d MMM yy", dateAt(2026, 12, 14, 9, 0), "Mon, 14 Dec 26"},
        {"EEEE MMMM d", dateAt(2026, 12, 14, 9, 0), "Monday December 14"},
        {"'Page' d 'o''clock' ''", dateAt(2026, 12, 14, 9, 0), "Page 14 o'clock '"},
        {"M/d/y Z", dateAt(2026, 7, 4, 9, 0), "7/4/2026 +0000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateFormatter::stringFromDate(c.date, c.pattern), c.expected) << c.pattern;
    }
}

TEST(DateFormatterTest, StylesInEnglishUS) {
    TestEnvironment env;
    const Date date = dateAt(2026, 12, 14, 15, 7);
    using Style = DateFormatter::Style;
    // Style None leaves that half out; a date and a time together are joined with ", ".
    EXPECT_EQ(DateFormatter::localizedStringFromDate(date, Style::None, Style::Short), "3:07 PM");
    EXPECT_EQ(DateFormatter::localizedStringFromDate(date, Style::Medium, Style::None), "Dec 14, 2026");
    EXPECT_EQ(DateFormatter::localizedStringFromDate(date, Style::Short, Style::None), "12/14/26");
    EXPECT_EQ(DateFormatter::localizedStringFromDate(date, Style::Long, Style::None), "December 14, 2026");
    EXPECT_EQ(DateFormatter::localizedStringFromDate(date, Style::Medium, Style::Short),
              "Dec 14, 2026, 3:07 PM");
    EXPECT_EQ(DateFormatter::localizedStringFromDate(date, Style::None, Style::Medium), "3:07:00 PM");
}

TEST(DateFormatterTest, TimeZoneAndLocaleComeFromTheEnvironmentUnlessSet) {
    TestEnvironment env;
    const Date date = dateAt(2026, 12, 14, 3, 30);
    DateFormatter formatter;
    formatter.setTimeStyle(DateFormatter::Style::Short);
    formatter.setDateStyle(DateFormatter::Style::Medium);
    // The formatter has no zone of its own, so it uses the environment's zone at the moment
    // stringFromDate runs, though the zone was set after the styles.
    DateEnvironment::setTimeZone(QTimeZone("America/New_York"));
    EXPECT_EQ(formatter.stringFromDate(date), "Dec 13, 2026, 10:30 PM");

    // The German locale changes the weekday and month names, and the short time style becomes a
    // 24-hour clock with no AM or PM.
    DateEnvironment::setLocale("de_DE");
    EXPECT_EQ(DateFormatter::stringFromDate(date, "EEEE, d. MMMM"), "Sonntag, 13. Dezember");
    EXPECT_EQ(
        DateFormatter::localizedStringFromDate(date, DateFormatter::Style::None, DateFormatter::Style::Short),
        "22:30");

    // A zone and locale set on the formatter win over the environment; setDateFormat then replaces
    // the styles with a pattern.
    formatter.setTimeZone(QTimeZone::utc());
    formatter.setLocale(QLocale("en_US"));
    EXPECT_EQ(formatter.stringFromDate(date), "Dec 14, 2026, 3:30 AM");
    formatter.setDateFormat("yyyy-MM-dd");
    EXPECT_EQ(formatter.stringFromDate(date), "2026-12-14");
}
