#pragma once
// Internal helpers shared by the zip reader and writer.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::zip_support {

// libzip's text for one of its error codes.
std::string errorText(int code);

// Writes the bytes to a temporary file beside `path` and renames it over
// `path`, so a reader never sees a half-written file. On failure nothing is
// left behind and `error` says why.
bool writeFileAtomically(const std::string& path, const std::uint8_t* data, std::size_t size,
                         std::string& error);

} // namespace platform::zip_support
