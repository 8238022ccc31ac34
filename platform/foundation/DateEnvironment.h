#pragma once
// Where wall-clock time and the user's calendar settings come from: the
// current time, the time zone and the locale. The application uses the
// system's; tests install fixed ones (the test environment starts every test
// at a fixed instant, UTC, en_US, with "now" moving with the mock clock).
// Safe from any thread.

#include "platform/foundation/Date.h"

#include <QLocale>
#include <QTimeZone>
#include <functional>
#include <string>

namespace platform {

// Calendar fields of a date in a time zone (month and day from 1; weekday
// 1 = Sunday ... 7 = Saturday, as the platform's calendar numbers them).
struct DateComponents {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 0;
};

class DateEnvironment {
public:
    using NowProvider = std::function<double()>; // seconds since 1970

    static Date now();
    static QTimeZone timeZone();
    static QLocale locale();
    // The locale's identifier, such as "en_US", and its country code ("US"),
    // empty when the locale names no country.
    static std::string localeIdentifier();
    static std::string countryCode();

    // Calendar fields of the date in the current time zone (or the one given).
    static DateComponents components(Date date);
    static DateComponents components(Date date, const QTimeZone& zone);

    // Each setter takes effect at once for every later call; passing an empty
    // provider, an invalid zone or an empty identifier restores the system's.
    static void setNowProvider(NowProvider provider);
    static void setTimeZone(const QTimeZone& zone);
    static void setLocale(const std::string& identifier);
    static void resetToSystem();
};

} // namespace platform
