/*
 * Converts bytes to and from lower-case hex and base64 text. Base64 encoding uses OpenSSL's
 * EVP_EncodeBlock; both decoders are written by hand over lookup functions that give -1 outside
 * their alphabet, and any -1 fails the whole decode. The URL-safe form is standard base64 with two
 * characters swapped and the padding dropped.
 */
#include "platform/security/Encoding.h"

#include <openssl/evp.h>

namespace platform {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// A-Z give 0-25, a-z 26-51, digits 52-61, '+' 62 and '/' 63; '=' gives -1.
int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '+') {
        return 62;
    }
    if (c == '/') {
        return 63;
    }
    return -1;
}

} // namespace

std::string hexString(const Bytes& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (auto b : bytes) {
        // High nibble first: 0xA7 gives "a7".
        out += kDigits[b >> 4];
        out += kDigits[b & 0x0f];
    }
    return out;
}

std::optional<Bytes> bytesFromHex(std::string_view hex) {
    // Each byte takes exactly two digits, so an odd length fails.
    if (hex.size() % 2 != 0) {
        return std::nullopt;
    }
    Bytes out;
    out.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int high = hexValue(hex[i]);
        int low = hexValue(hex[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        out.push_back(static_cast<std::uint8_t>(high << 4 | low));
    }
    return out;
}

std::string base64Encode(const Bytes& bytes) {
    // Four characters for each started group of three bytes; empty input skips OpenSSL and gives
    // an empty string.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    int written = bytes.empty() ? 0
                                : EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                                                  static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(written));
    return out;
}

// Written out rather than EVP_DecodeBlock, which accepts stray blanks and
// cannot tell padding from zero bytes.
std::optional<Bytes> base64Decode(std::string_view text) {
    // Padded base64 comes in groups of four characters, so any other length fails.
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    Bytes out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        int padding = 0;
        int values[4];
        for (int k = 0; k < 4; ++k) {
            char c = text[i + static_cast<std::size_t>(k)];
            // '=' counts only in the third or fourth place of the final group, as zero bits and
            // one padding mark.
            if (c == '=' && last && k >= 2) {
                values[k] = 0;
                ++padding;
                continue;
            }
            values[k] = padding ? -1 : base64Value(c); // no data after padding
            if (values[k] < 0) {
                return std::nullopt;
            }
        }
        // Four 6-bit values make 24 bits, read out as up to three bytes: "TWE=" has one padding
        // mark and gives two bytes, "Ma".
        std::uint32_t group =
            static_cast<std::uint32_t>(values[0] << 18 | values[1] << 12 | values[2] << 6 | values[3]);
        out.push_back(static_cast<std::uint8_t>(group >> 16));
        if (padding < 2) {
            out.push_back(static_cast<std::uint8_t>(group >> 8));
        }
        if (padding < 1) {
            out.push_back(static_cast<std::uint8_t>(group));
        }
    }
    return out;
}

std::string base64UrlEncode(const Bytes& bytes) {
    std::string text = base64Encode(bytes);
    for (char& c : text) {
        c = c == '+' ? '-' : c == '/' ? '_' : c;
    }
    // Trailing padding is dropped: 5 bytes give 8 characters with one '=', then 7.
    while (!text.empty() && text.back() == '=') {
        text.pop_back();
    }
    return text;
}

} // namespace platform
