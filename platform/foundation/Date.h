#pragma once
// A point in wall-clock time, as seconds since 1 January 1970 00:00 UTC
// (a double, like the "%f" times the system prints into file names), with
// the platform's second epoch, seconds since 1 January 2001 (the reference
// date of archived dates).
//
// "Now" comes from the DateEnvironment, which tests control; it is separate
// from the run loop's monotonic clock.

#include <compare>
#include <string>

namespace platform {

// Seconds from 1 January 1970 to 1 January 2001.
inline constexpr double kReferenceDateSince1970 = 978307200.0;

class Date {
public:
    constexpr Date() = default;
    static Date now();
    static constexpr Date dateWithTimeIntervalSince1970(double seconds) { return Date(seconds); }
    static constexpr Date dateWithTimeIntervalSinceReferenceDate(double seconds) {
        return Date(seconds + kReferenceDateSince1970);
    }

    constexpr double timeIntervalSince1970() const { return seconds_; }
    constexpr double timeIntervalSinceReferenceDate() const { return seconds_ - kReferenceDateSince1970; }
    constexpr double timeIntervalSinceDate(Date other) const { return seconds_ - other.seconds_; }
    constexpr Date dateByAddingTimeInterval(double seconds) const { return Date(seconds_ + seconds); }

    constexpr auto operator<=>(const Date&) const = default;

private:
    constexpr explicit Date(double seconds) : seconds_(seconds) {}
    double seconds_ = 0;
};

// Now as seconds since 1970.
double timeIntervalSince1970Now();
// The "%f" text of a time in seconds ("1355390700.000000").
std::string secondsString(double seconds);

} // namespace platform
