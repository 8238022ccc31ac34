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
// left behind and `error` says why. Unlike platform::writeFileAtomically it
// does not flush each file to disk: unpacked files can be unpacked again, and
// a flush per entry (several ms each) made unpacking hundreds of papers slow.
bool writeFileAtomically(const std::string& path, const std::uint8_t* data, std::size_t size,
                         std::string& error);

} // namespace platform::zip_support
