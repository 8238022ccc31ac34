#pragma once
// A structural check of a binary property list before libplist parses it.
// The installed libplist overflows its stack on deeply nested input, takes
// time quadratic in the nesting depth, and copies a shared container once per
// reference (so a few hundred bytes can expand into billions of nodes). This
// check walks the object table without recursion and rejects what would
// trip any of these, texts holding a NUL character (on which libplist aborts),
// and references and lengths outside the bytes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace platform {

struct BinaryPlistLimits {
    std::size_t maximumDepth = 256; // containers inside containers
    // Nodes after shared parts are expanded: at least this many are allowed,
    // and otherwise twice the input's size in bytes.
    std::uint64_t minimumNodeAllowance = 1u << 16;
};

// None when the bytes are a well-formed binary property list within the
// limits; otherwise the reason.
std::optional<std::string> checkBinaryPlist(std::span<const std::uint8_t> bytes,
                                            const BinaryPlistLimits& limits = {});

} // namespace platform
