/*
 * Checks the CRC-16/CCITT-FALSE function against its standard check values. Empty input gives
 * 0xFFFF, which is the starting register left unchanged.
 */
#include "platform/security/Crc16.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform;

namespace {

std::uint16_t crcOf(const std::string& text) {
    return crc16CcittFalse(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

} // namespace

TEST(Crc16Test, MatchesTheCcittFalseCheckValues) {
    EXPECT_EQ(crcOf("123456789"), 0x29B1);
    EXPECT_EQ(crcOf(""), 0xFFFF);
    EXPECT_EQ(crcOf("A"), 0xB915);
    // One changed byte changes the sum.
    EXPECT_NE(crcOf("123456788"), 0x29B1);
}
