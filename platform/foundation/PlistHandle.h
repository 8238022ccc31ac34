#pragma once
// Owning handles for libplist's C objects, so that a node tree or a buffer
// that libplist allocated is freed on every path. Only the C API is used: the
// C++ wrapper of the installed release is not reliable.

#include "platform/foundation/BinaryPlistCheck.h"

#include <plist/plist.h>

#include <cstdint>
#include <memory>
#include <span>

namespace platform {

struct PlistNodeDeleter {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};

// Owns a whole node tree (a root from plist_new_* or plist_from_*).
using PlistHandle = std::unique_ptr<void, PlistNodeDeleter>;

struct PlistBinaryBufferDeleter {
    void operator()(char* buffer) const { plist_to_bin_free(buffer); }
};

// Owns the bytes that plist_to_bin allocated.
using PlistBinaryBuffer = std::unique_ptr<char, PlistBinaryBufferDeleter>;

// Parses a binary property list; an empty handle when the bytes are not one
// or would make the parser crash or run away (see checkBinaryPlist).
inline PlistHandle plistFromBinary(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > UINT32_MAX || checkBinaryPlist(bytes))
        return {};
    plist_t root = nullptr;
    plist_from_bin(reinterpret_cast<const char*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()),
                   &root);
    return PlistHandle(root);
}

} // namespace platform
