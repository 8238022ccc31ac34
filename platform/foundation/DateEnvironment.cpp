/*
 * Keeps the overridable sources of now, time zone and locale in one process-wide state behind a
 * mutex. Each getter falls back to the system's value when no override is set. components converts
 * a date to calendar fields through Qt in the chosen zone.
 */
#include "platform/foundation/DateEnvironment.h"

#include <QDateTime>
#include <chrono>
#include <cmath>
#include <mutex>
#include <optional>

namespace platform {

namespace {

struct State {
    std::mutex mutex;
    DateEnvironment::NowProvider now;
    std::optional<QTimeZone> zone;
    std::string localeIdentifier; // empty: the system's
};

State& state() {
    static State* shared = new State(); // never destroyed: read from any thread up to exit
    return *shared;
}

double systemNow() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

} // namespace

Date DateEnvironment::now() {
    // The provider is copied under the lock and called after it is released, so the provider runs
    // without the lock held.
    NowProvider provider;
    {
        std::lock_guard lock(state().mutex);
        provider = state().now;
    }
    return Date::dateWithTimeIntervalSince1970(provider ? provider() : systemNow());
}

QTimeZone DateEnvironment::timeZone() {
    std::lock_guard lock(state().mutex);
    return state().zone ? *state().zone : QTimeZone::systemTimeZone();
}

QLocale DateEnvironment::locale() {
    // localeIdentifier takes the lock itself, so locale does not.
    const std::string identifier = localeIdentifier();
    return identifier.empty() ? QLocale::system() : QLocale(QString::fromStdString(identifier));
}

std::string DateEnvironment::localeIdentifier() {
    {
        std::lock_guard lock(state().mutex);
        if (!state().localeIdentifier.empty()) {
            return state().localeIdentifier;
        }
    }
    // The system locale is read after the lock is released.
    return QLocale::system().name().toStdString();
}

std::string DateEnvironment::countryCode() {
    // Taken from the identifier itself: a locale such as "en" names no country,
    // even though Qt would fill in a likely one.
    std::string identifier = localeIdentifier();
    // Cuts off an encoding or modifier part: "en_US.UTF-8" becomes "en_US", and then rest is "US".
    identifier = identifier.substr(0, identifier.find_first_of(".@"));
    const auto separator = identifier.find_first_of("_-");
    if (separator == std::string::npos) {
        return {};
    }
    std::string rest = identifier.substr(separator + 1);
    // Skip a script part ("zh_Hans_CN").
    if (rest.size() == 4) {
        return {};
    }
    // "zh_Hans_CN" leaves "Hans_CN"; a separator at index 4 means a four-letter script came first,
    // so "CN" is returned.
    if (auto next = rest.find_first_of("_-"); next != std::string::npos && next == 4) {
        rest = rest.substr(next + 1);
    }
    return rest;
}

DateComponents DateEnvironment::components(Date date) {
    return components(date, timeZone());
}

DateComponents DateEnvironment::components(Date date, const QTimeZone& zone) {
    // Floors to whole milliseconds, so a time just before 1970, such as -0.0005 s, becomes -1 ms
    // rather than 0.
    const auto msecs = static_cast<qint64>(std::floor(date.timeIntervalSince1970() * 1000.0));
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(msecs, zone);
    // Example: Sunday, which Qt numbers 7, gives 7 % 7 + 1 = 1, and Saturday (6) gives 7.
    const QDate day = local.date();
    const QTime time = local.time();
    // Qt counts Monday = 1 ... Sunday = 7; the platform counts Sunday = 1.
    return {day.year(),
            day.month(),
            day.day(),
            time.hour(),
            time.minute(),
            time.second(),
            day.dayOfWeek() % 7 + 1};
}

void DateEnvironment::setNowProvider(NowProvider provider) {
    std::lock_guard lock(state().mutex);
    state().now = std::move(provider);
}

void DateEnvironment::setTimeZone(const QTimeZone& zone) {
    std::lock_guard lock(state().mutex);
    // An invalid zone clears the override, so timeZone falls back to the system's.
    if (zone.isValid()) {
        state().zone = zone;
    } else {
        state().zone.reset();
    }
}

void DateEnvironment::setLocale(const std::string& identifier) {
    std::lock_guard lock(state().mutex);
    state().localeIdentifier = identifier;
}

void DateEnvironment::resetToSystem() {
    std::lock_guard lock(state().mutex);
    state().now = nullptr;
    state().zone.reset();
    state().localeIdentifier.clear();
}

} // namespace platform
