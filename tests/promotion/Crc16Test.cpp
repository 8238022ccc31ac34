/*
 * Checks crc16CcittFalse on known inputs. The empty input gives the initial value 0xFFFF, and
 * changing one byte changes the sum.
 */
#include "promotion/messages/Crc16.h"

#include <gtest/gtest.h>

#include <string>

using namespace scribora;

namespace {

// Reads the string's bytes as unsigned so a test can write its input as text.
std::uint16_t checksumOf(const std::string& text) {
    return crc16CcittFalse(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

} // namespace

TEST(Crc16Test, MatchesTheCcittFalseCheckValues) {
    EXPECT_EQ(checksumOf("123456789"), 0x29B1);
    EXPECT_EQ(checksumOf(""), 0xFFFF);
    EXPECT_EQ(checksumOf("A"), 0xB915);
    // One changed byte changes the sum.
    EXPECT_NE(checksumOf("123456788"), 0x29B1);
}
