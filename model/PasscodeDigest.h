#pragma once
// The stored form of a notebook's passcode: "pbkdf2-sha256$<iterations>$<salt
// hex>$<digest hex>", a random salt and the salted PBKDF2-HMAC-SHA256 digest of
// the digits. The digits cannot be read back from it; entered digits are
// checked by recomputing the digest under the stored salt.

#include <string>

namespace scribora {

class PasscodeDigest {
public:
    PasscodeDigest() = delete;

    static std::string storedForm(const std::string& passcode);
    static bool matches(const std::string& passcode, const std::string& storedForm);
    // Whether the text is well formed as a stored form.
    static bool isStoredForm(const std::string& text);
};

} // namespace scribora
