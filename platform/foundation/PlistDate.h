#pragma once
// Dates in libplist nodes over their whole range. The installed libplist
// keeps a date as a double of seconds since 2001 but its accessors pass whole
// seconds as a 32-bit integer, which overflows before 1933 and after 2069. A
// one-object binary property list carries the double itself, so dates go
// through that.

#include <plist/plist.h>

namespace platform {

// The range of dates kept, in seconds since 2001: the years 1 to 9999, the
// calendar years that the XML form writes and reads back.
inline constexpr double kEarliestPlistDate = -63113904000.0; // 0001-01-01 00:00:00 UTC
inline constexpr double kLatestPlistDate = 252423993599.0;   // 9999-12-31 23:59:59 UTC

// Seconds since 1 January 2001 of a PLIST_DATE node (0 for any other node),
// NaN and dates outside the range treated as newPlistDate treats them, so
// that what is read can be written back unchanged.
double plistDateSeconds(plist_t node);

// A new PLIST_DATE node; NaN becomes the reference date and a date outside
// the range its nearer end.
plist_t newPlistDate(double secondsSinceReferenceDate);

} // namespace platform
