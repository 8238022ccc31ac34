/*
 * Hashes a passcode into a four-part text (scheme, iteration count, hex salt, hex digest), and
 * checks entered digits by reparsing that text and recomputing PBKDF2 with the salt and count it
 * holds. matches and isStoredForm share the same parser, so both accept exactly the same texts.
 */
#include "model/PasscodeDigest.h"

#include "platform/security/Encoding.h"
#include "platform/security/KeyDerivation.h"

#include <charconv>
#include <optional>
#include <random>
#include <string_view>

namespace scribora {

namespace {

constexpr std::string_view kScheme = "pbkdf2-sha256";
constexpr int kIterations = 100000;
// A stored form read from a file is outside input: its cost stays bounded.
constexpr int kMaximumIterations = 10000000;
constexpr std::size_t kSaltLength = 16;
constexpr std::size_t kDigestLength = 32;

struct Parsed {
    int iterations = 0;
    platform::Bytes salt;
    platform::Bytes digest;
};

std::optional<Parsed> parse(std::string_view text) {
    std::string_view parts[4];
    for (int i = 0; i < 4; ++i) {
        const std::size_t dollar = text.find('$');
        // Exactly three separators are required: each of the first three parts must end at a '$'
        // and the fourth must not, so "a$b$c" and "a$b$c$d$e" are both refused.
        if ((dollar == std::string_view::npos) != (i == 3)) {
            return std::nullopt;
        }
        parts[i] = text.substr(0, dollar);
        text = dollar == std::string_view::npos ? std::string_view() : text.substr(dollar + 1);
    }
    Parsed parsed;
    // from_chars must consume the whole count, so "100000x" is refused because parsing stops
    // early, and so are a count of 0 and one above the bound.
    const auto [end, error] =
        std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), parsed.iterations);
    if (parts[0] != kScheme || error != std::errc() || end != parts[1].data() + parts[1].size() ||
        parsed.iterations < 1 || parsed.iterations > kMaximumIterations) {
        return std::nullopt;
    }
    auto salt = platform::bytesFromHex(parts[2]);
    auto digest = platform::bytesFromHex(parts[3]);
    // Any non-empty salt is accepted, but the digest must be exactly 32 bytes, the length that
    // every check derives.
    if (!salt || salt->empty() || !digest || digest->size() != kDigestLength) {
        return std::nullopt;
    }
    parsed.salt = std::move(*salt);
    parsed.digest = std::move(*digest);
    return parsed;
}

platform::Bytes freshSalt() {
    if (auto salt = platform::secureRandomBytes(kSaltLength)) {
        return *salt;
    }
    // The system's generator failed; random_device still gives unpredictable bytes.
    std::random_device device;
    platform::Bytes salt(kSaltLength);
    for (auto& byte : salt) {
        byte = static_cast<std::uint8_t>(device());
    }
    return salt;
}

} // namespace

std::string PasscodeDigest::storedForm(const std::string& passcode) {
    const platform::Bytes salt = freshSalt();
    const auto digest = platform::pbkdf2HmacSha256(passcode, salt, kIterations, kDigestLength);
    return std::string(kScheme) + "$" + std::to_string(kIterations) + "$" + platform::hexString(salt) + "$" +
           platform::hexString(digest.value_or(platform::Bytes{}));
}

bool PasscodeDigest::matches(const std::string& passcode, const std::string& storedForm) {
    const std::optional<Parsed> parsed = parse(storedForm);
    if (!parsed) {
        return false;
    }
    const auto digest = platform::pbkdf2HmacSha256(passcode, parsed->salt, parsed->iterations, kDigestLength);
    // The comparison takes the same time wherever the digests differ, and a failed derivation
    // counts as no match.
    return digest && platform::constantTimeEquals(*digest, parsed->digest);
}

bool PasscodeDigest::isStoredForm(const std::string& text) {
    return parse(text).has_value();
}

} // namespace scribora
