#pragma once
// CRC-16/CCITT-FALSE: polynomial 0x1021, initial value 0xFFFF, bytes entering
// at the top without reflection, no final XOR. "123456789" gives 0x29B1.
// The message server sends one with each banner picture.

#include <cstddef>
#include <cstdint>

namespace scribora {

std::uint16_t crc16CcittFalse(const std::uint8_t* data, std::size_t size);

} // namespace scribora
