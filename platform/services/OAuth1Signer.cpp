/*
 * Builds OAuth 1.0a HMAC-SHA1 signatures. sign adds the protocol's parameters to the caller's and
 * passes them through signatureBaseString, which uses baseStringUri for the URL part. It then
 * appends the result of signature as oauth_signature. makeNonce supplies the nonce that sign
 * takes. All members are static and keep no state, so they may be called in any order.
 */
#include "platform/services/OAuth1Signer.h"

#include "platform/net/Url.h"
#include "platform/security/Encoding.h"
#include "platform/security/Hmac.h"
#include "platform/security/KeyDerivation.h"

#include <algorithm>

namespace platform {

std::optional<std::string> OAuth1Signer::baseStringUri(std::string_view url) {
    const auto parts = parseUrl(url);
    if (!parts) {
        return std::nullopt;
    }
    // The query and fragment drop out because only scheme, host, port and path are rejoined; the
    // colon and port appear only when parseUrl left a non-empty port.
    return parts->scheme + "://" + parts->host + (parts->port.empty() ? "" : ":" + parts->port) + parts->path;
}

std::string OAuth1Signer::signatureBaseString(std::string_view method, std::string_view baseUrl,
                                              const FormFields& parameters) {
    FormFields encoded;
    encoded.reserve(parameters.size());
    for (const auto& [name, value] : parameters) {
        encoded.emplace_back(percentEncodePathComponent(name), percentEncodePathComponent(value));
    }
    // Sorting the encoded pairs orders them by name, then by value for a repeated name, so the
    // same parameters given in any order yield the same string.
    std::sort(encoded.begin(), encoded.end());
    std::string normalized;
    for (const auto& [name, value] : encoded) {
        if (!normalized.empty()) {
            normalized += '&';
        }
        normalized += name + '=' + value;
    }
    std::string upper(method);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    // A URL that cannot be parsed is used as given rather than failing the signature.
    const auto uri = baseStringUri(baseUrl).value_or(std::string(baseUrl));
    // The joined parameters are encoded a second time as one value, so their own separators stay
    // apart from the two '&' that join the method, the URI and the parameters.
    return upper + '&' + percentEncodePathComponent(uri) + '&' + percentEncodePathComponent(normalized);
}

std::string OAuth1Signer::signature(std::string_view baseString, std::string_view consumerSecret,
                                    std::string_view tokenSecret) {
    // With no token secret the key still ends in '&'; for example, consumer secret s gives the key
    // "s&".
    const auto key =
        percentEncodePathComponent(consumerSecret) + '&' + percentEncodePathComponent(tokenSecret);
    return base64Encode(hmacSha1(key, baseString));
}

FormFields OAuth1Signer::sign(std::string_view method, std::string_view baseUrl, FormFields parameters,
                              const OAuth1Credentials& credentials, std::int64_t timestamp,
                              std::string nonce) {
    parameters.emplace_back("oauth_consumer_key", credentials.consumerKey);
    parameters.emplace_back("oauth_nonce", std::move(nonce));
    parameters.emplace_back("oauth_signature_method", "HMAC-SHA1");
    parameters.emplace_back("oauth_timestamp", std::to_string(timestamp));
    if (!credentials.token.empty()) {
        parameters.emplace_back("oauth_token", credentials.token);
    }
    parameters.emplace_back("oauth_version", "1.0");
    // The base string is computed before oauth_signature is added, so the signature never covers
    // itself.
    const auto base = signatureBaseString(method, baseUrl, parameters);
    parameters.emplace_back("oauth_signature",
                            signature(base, credentials.consumerSecret, credentials.tokenSecret));
    return parameters;
}

std::string OAuth1Signer::makeNonce() {
    const auto bytes = secureRandomBytes(16);
    // When no random bytes are available, the nonce is empty.
    return bytes ? hexString(*bytes) : std::string();
}

} // namespace platform
