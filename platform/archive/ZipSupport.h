#pragma once
// Internal helpers shared by the zip reader and writer.

#include <cstddef>
#include <cstdint>
#include <functional>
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

// The same, with the bytes coming in pieces: `next` fills the buffer and
// returns how much it put there, 0 at the end, or -1 with `error` set.
using ChunkSource =
    std::function<std::int64_t(std::uint8_t* buffer, std::size_t capacity, std::string& error)>;
bool writeStreamAtomically(const std::string& path, const ChunkSource& next, std::string& error);

} // namespace platform::zip_support
