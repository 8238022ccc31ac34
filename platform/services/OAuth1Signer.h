#pragma once
// OAuth 1.0a request signing with HMAC-SHA1: the signature base string of
// the method, the URL in its normal form and every parameter (sorted by
// encoded name, then value), keyed by the consumer secret and the token
// secret. The signed parameters go into the request's query.

#include "platform/net/FormEncoding.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct OAuth1Credentials {
    std::string consumerKey;
    std::string consumerSecret;
    std::string token;       // empty before the first token
    std::string tokenSecret; // empty when the service gives none
};

class OAuth1Signer {
public:
    // The base string's URI: scheme and host lower-case, the port only when
    // it is not the scheme's default, the path without query or fragment.
    // None when the URL cannot be read.
    static std::optional<std::string> baseStringUri(std::string_view url);
    // `baseUrl` goes in as baseStringUri gives it.
    static std::string signatureBaseString(std::string_view method, std::string_view baseUrl,
                                           const FormFields& parameters);
    // Base64 of HMAC-SHA1 keyed by "<consumer secret>&<token secret>", each encoded.
    static std::string signature(std::string_view baseString, std::string_view consumerSecret,
                                 std::string_view tokenSecret);
    // `parameters` with the protocol's own added (consumer key, nonce,
    // signature method, timestamp, token when there is one, version) and the
    // signature last.
    static FormFields sign(std::string_view method, std::string_view baseUrl, FormFields parameters,
                           const OAuth1Credentials& credentials, std::int64_t timestamp, std::string nonce);
    // A fresh random nonce (hexadecimal).
    static std::string makeNonce();
};

} // namespace platform
