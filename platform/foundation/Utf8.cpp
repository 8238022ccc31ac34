/*
 * Checks and repairs UTF-8 byte strings. Both public checks walk the text one sequence at a time
 * through sequenceAt(), which gives the length of a well-formed sequence or 0 together with how
 * many bytes to skip. isValidUtf8() stops at the first 0. repairedUtf8() copies well-formed
 * sequences and writes one replacement for each skipped run. repairUtf8() runs the check first and
 * rebuilds the string only when it fails.
 */
#include "platform/foundation/Utf8.h"

#include <cstdint>

namespace platform {

namespace {

// Appended once for each maximal ill-formed subpart, so the output can be longer than the input: a
// single stray byte becomes these three.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the well-formed sequence at `at`, or 0 when it is ill-formed; then
// `consumed` is the length of its maximal ill-formed subpart (at least 1).
std::size_t sequenceAt(std::string_view text, std::size_t at, std::size_t& consumed) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(at);
    // Starts at 1 so that every ill-formed case still moves the caller forward by at least one
    // byte.
    consumed = 1;
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    // These bounds apply only to the first continuation byte; the lead byte narrows them, and they
    // are reset to the full continuation range after the first one.
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    // 0xC0 and 0xC1 could only start overlong two-byte forms, and 0x80–0xBF or 0xF5 and above
    // cannot lead at all, so they fall through to the ill-formed branch.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // overlong
        if (lead == 0xED)
            high = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90; // overlong
        if (lead == 0xF4)
            high = 0x8F; // past U+10FFFF
    } else {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        // A truncated sequence at the end of the text is ill-formed. For E2 82 at the end, the 82
        // is accepted, so consumed is 2 and the pair gets a single replacement.
        if (at + i >= text.size())
            return 0;
        const std::uint8_t next = byte(at + i);
        if (next < low || next > high)
            return 0;
        low = 0x80;
        high = 0xBF;
        // Grows only past accepted bytes. For E0 80, 0x80 is below the raised low bound 0xA0, so
        // consumed stays 1 and the 80 is judged separately on the next call.
        consumed = i + 1;
    }
    return length;
}

} // namespace

bool isValidUtf8(std::string_view text) {
    std::size_t consumed = 0;
    for (std::size_t at = 0; at < text.size();) {
        // ASCII bytes are skipped here without a call.
        if (static_cast<std::uint8_t>(text[at]) < 0x80) {
            ++at;
            continue;
        }
        const std::size_t length = sequenceAt(text, at, consumed);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

std::string repairedUtf8(std::string_view text) {
    std::string result;
    // Only a capacity hint; the result may grow past it.
    result.reserve(text.size() + 8);
    std::size_t consumed = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = sequenceAt(text, at, consumed);
        if (length == 0) {
            result += kReplacement;
            at += consumed;
        } else {
            result.append(text, at, length);
            at += length;
        }
    }
    return result;
}

bool repairUtf8(std::string& text) {
    // Valid text is left untouched, and the function returns false.
    if (isValidUtf8(text))
        return false;
    text = repairedUtf8(text);
    return true;
}

} // namespace platform
