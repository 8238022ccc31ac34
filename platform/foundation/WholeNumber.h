#pragma once
// Floating-point numbers read from outside (replies, stored files) turned
// into integers. A cast of a value that is not finite or does not fit the
// integer type is undefined, so such a value gives none.

#include <cmath>
#include <concepts>
#include <limits>
#include <optional>

namespace platform {

// The value truncated toward zero, as a cast would, when the result fits T.
template <std::integral T> std::optional<T> wholeNumber(double value) {
    // 2^digits is the first whole number past T's largest, and exact as a double.
    const double limit = std::ldexp(1.0, std::numeric_limits<T>::digits);
    const double lowest = std::numeric_limits<T>::is_signed ? -limit : 0.0;
    const double whole = std::trunc(value);
    if (!(whole >= lowest && whole < limit)) {
        return std::nullopt; // NaN fails every comparison
    }
    return static_cast<T>(whole);
}

} // namespace platform
