#pragma once
// A bounds-checked look over a binary property list before libplist parses
// it: the installed libplist aborts the process (a failed assertion) when a
// text or key holds a NUL character, which damaged or hostile input can.
// Input that fails this check is treated as damaged.

#include <cstdint>
#include <span>

namespace platform {

// True when the trailer and offset table are consistent and no text object
// contains a NUL character.
bool binaryPlistLooksSafe(std::span<const std::uint8_t> bytes);

} // namespace platform
