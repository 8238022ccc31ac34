/*
 * Reads and makes libplist date nodes without its second-based accessors. A date is read by
 * serializing a copy of the node as a one-object binary list and taking the 8-byte big-endian
 * double after the date marker. A date is made by building such a list by hand and parsing it.
 * Both directions pass the seconds through clampedDate, so a value read can be written back
 * unchanged.
 */
#include "platform/foundation/PlistDate.h"

#include "platform/foundation/PlistHandle.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace platform {

namespace {

constexpr std::size_t kHeader = 8;
constexpr std::uint8_t kDateMarker = 0x33; // date, 8-byte real

// "bplist00", the date object, a one-entry offset table and the trailer.
std::array<std::uint8_t, kHeader + 9 + 1 + 32> oneDateList(double seconds) {
    std::array<std::uint8_t, kHeader + 9 + 1 + 32> bytes{};
    std::memcpy(bytes.data(), "bplist00", kHeader);
    bytes[kHeader] = kDateMarker;
    const auto bits = std::bit_cast<std::uint64_t>(seconds);
    for (int i = 0; i < 8; ++i)
        bytes[kHeader + 1 + i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
    const std::size_t offsetTable = kHeader + 9;
    bytes[offsetTable] = kHeader;
    std::uint8_t* trailer = bytes.data() + offsetTable + 1;
    trailer[6] = 1;  // offset size
    trailer[7] = 1;  // reference size
    trailer[15] = 1; // one object, the top one being object 0
    trailer[31] = static_cast<std::uint8_t>(offsetTable);
    return bytes;
}

// NaN becomes 0, the reference date; for example -1e12 becomes kEarliestPlistDate.
double clampedDate(double seconds) {
    return std::isnan(seconds) ? 0 : std::clamp(seconds, kEarliestPlistDate, kLatestPlistDate);
}

} // namespace

double plistDateSeconds(plist_t node) {
    if (!node || plist_get_node_type(node) != PLIST_DATE)
        return 0;
    // Serializing the lone copy puts the date right after the header, where the marker check below
    // looks; the handle frees the copy.
    PlistHandle copy(plist_copy(node));
    char* raw = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(static_cast<plist_t>(copy.get()), &raw, &length);
    PlistBinaryBuffer buffer(raw);
    // Any other layout reads as 0.
    if (!raw || length < kHeader + 9 || static_cast<std::uint8_t>(raw[kHeader]) != kDateMarker)
        return 0;
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits = (bits << 8) | static_cast<std::uint8_t>(raw[kHeader + 1 + i]);
    return clampedDate(std::bit_cast<double>(bits));
}

plist_t newPlistDate(double secondsSinceReferenceDate) {
    const auto bytes = oneDateList(clampedDate(secondsSinceReferenceDate));
    plist_t node = nullptr;
    plist_from_bin(reinterpret_cast<const char*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()),
                   &node);
    // If libplist rejects the bytes, plist_new_date(0, 0) is returned instead, so the caller
    // always gets a node.
    return node ? node : plist_new_date(0, 0);
}

} // namespace platform
