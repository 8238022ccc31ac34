#include "platform/foundation/BinaryPlistCheck.h"

#include <cstring>
#include <optional>

namespace platform {

namespace {

constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kTrailerSize = 32;

std::optional<std::uint64_t> readBigEndian(std::span<const std::uint8_t> bytes, std::uint64_t at,
                                           unsigned width) {
    if (width == 0 || width > 8 || at > bytes.size() || bytes.size() - at < width) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (unsigned i = 0; i < width; ++i) {
        value = (value << 8) | bytes[at + i];
    }
    return value;
}

// Checks the text object at `offset` (objects of other kinds pass).
bool textObjectIsSafe(std::span<const std::uint8_t> bytes, std::uint64_t offset, std::uint64_t end) {
    if (offset < kHeaderSize || offset >= end) {
        return false;
    }
    const std::uint8_t marker = bytes[offset];
    const unsigned kind = marker >> 4;
    if (kind != 0x5 && kind != 0x6 && kind != 0x7) {
        return true; // 5: ASCII, 6: UTF-16, 7: UTF-8
    }
    std::uint64_t length = marker & 0x0F;
    std::uint64_t at = offset + 1;
    if (length == 0x0F) {
        if (at >= end) {
            return false;
        }
        const std::uint8_t intMarker = bytes[at];
        if ((intMarker >> 4) != 0x1 || (intMarker & 0x0F) > 3) {
            return false;
        }
        const unsigned width = 1u << (intMarker & 0x0F);
        auto value = readBigEndian(bytes, at + 1, width);
        if (!value) {
            return false;
        }
        length = *value;
        at += 1 + width;
    }
    const std::uint64_t unit = kind == 0x6 ? 2 : 1;
    if (at > end || length > (end - at) / unit) {
        return false;
    }
    const std::uint8_t* data = bytes.data() + at;
    if (unit == 1) {
        return std::memchr(data, 0, length) == nullptr;
    }
    for (std::uint64_t i = 0; i < length; ++i) {
        if (data[2 * i] == 0 && data[2 * i + 1] == 0) {
            return false;
        }
    }
    return true;
}

} // namespace

bool binaryPlistLooksSafe(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kHeaderSize + kTrailerSize ||
        std::memcmp(bytes.data(), "bplist00", kHeaderSize) != 0) {
        return false;
    }
    const std::uint64_t trailer = bytes.size() - kTrailerSize;
    const unsigned offsetSize = bytes[trailer + 6];
    const auto objectCount = readBigEndian(bytes, trailer + 8, 8);
    const auto tableOffset = readBigEndian(bytes, trailer + 24, 8);
    if (offsetSize == 0 || offsetSize > 8 || !objectCount || !tableOffset || *tableOffset < kHeaderSize ||
        *tableOffset > trailer || *objectCount > (trailer - *tableOffset) / offsetSize) {
        return false;
    }
    for (std::uint64_t i = 0; i < *objectCount; ++i) {
        auto offset = readBigEndian(bytes, *tableOffset + i * offsetSize, offsetSize);
        // Objects lie between the header and the offset table.
        if (!offset || !textObjectIsSafe(bytes, *offset, *tableOffset)) {
            return false;
        }
    }
    return true;
}

} // namespace platform
