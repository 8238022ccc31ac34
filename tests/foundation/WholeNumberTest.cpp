/*
 * Checks wholeNumber<T>, which truncates a double toward zero and gives nullopt when the result
 * does not fit T or the value is NaN or infinite. Every value is tried against a signed 64-bit, a
 * signed 32-bit and an unsigned 16-bit target.
 */
#include "platform/foundation/WholeNumber.h"

#include <gtest/gtest.h>

#include <cstdint>

using platform::wholeNumber;

TEST(WholeNumberTest, TruncatesWhatFitsAndRefusesTheRest) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // This is 2 to the 63rd, one past the largest long long, and a double holds it exactly.
    const double two63 = 9223372036854775808.0;
    struct Case {
        double value;
        std::optional<long long> asLongLong;
        std::optional<std::int32_t> asInt32;
        std::optional<std::uint16_t> asUint16;
    };
    // For example, -0.9 truncates to 0, which even uint16 accepts. -2147483648.9 truncates to the
    // int32 minimum and fits. The double just below 2^63 is 2^63 - 1024 and fits a long long, and
    // -2^63 fits as its minimum.
    const Case cases[] = {
        {0, 0, 0, 0},
        {-0.0, 0, 0, 0},
        {41.9, 41, 41, 41},
        {-41.9, -41, -41, std::nullopt},
        {-0.9, 0, 0, 0},
        {65535.9, 65535, 65535, 65535},
        {65536, 65536, 65536, std::nullopt},
        {2147483647.9, 2147483647, 2147483647, std::nullopt},
        {2147483648.0, 2147483648LL, std::nullopt, std::nullopt},
        {-2147483648.9, -2147483648LL, -2147483647 - 1, std::nullopt},
        {-2147483649.0, -2147483649LL, std::nullopt, std::nullopt},
        {std::nextafter(two63, 0.0), 9223372036854774784LL, std::nullopt, std::nullopt},
        {two63, std::nullopt, std::nullopt, std::nullopt},
        {-two63, std::numeric_limits<long long>::min(), std::nullopt, std::nullopt},
        {std::nextafter(-two63, -inf), std::nullopt, std::nullopt, std::nullopt},
        {1e300, std::nullopt, std::nullopt, std::nullopt},
        {-1e300, std::nullopt, std::nullopt, std::nullopt},
        {inf, std::nullopt, std::nullopt, std::nullopt},
        {-inf, std::nullopt, std::nullopt, std::nullopt},
        {nan, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(wholeNumber<long long>(c.value), c.asLongLong);
        EXPECT_EQ(wholeNumber<std::int32_t>(c.value), c.asInt32);
        EXPECT_EQ(wholeNumber<std::uint16_t>(c.value), c.asUint16);
    }
}
