#pragma once

namespace platform {

// The platform's index for "nothing found": the largest signed 32-bit integer.
inline constexpr int kNotFound = 2147483647;

} // namespace platform
