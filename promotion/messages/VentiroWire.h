#pragma once
// The message server's wire format: every method is a POST to "/api" whose
// whole body is the JSON request encrypted with AES-128-ECB (PKCS#7) under
// the application's secret key, with the application code in a header.
// Replies are plain JSON objects; one that is not a 2xx, is larger than
// kMaxReplyBytes or is not an object is dropped and logged here.

#include "platform/net/HttpClient.h"
#include "platform/security/Bytes.h"
#include "promotion/messages/CampaignRules.h"

#include <optional>
#include <string>

namespace scribora {

// The device's values sent with every request.
struct VentiroDeviceValues {
    std::string applicationVersion;
    std::string osVersion;
    std::string locale;     // "en_US", or the language alone
    std::string openUdid;   // the per-install identifier
    std::string odin;       // 40 lower-case hex digits
    std::string resolution; // "768x1024"
    std::string adsIdentifier;
};

namespace ventiro_wire {

inline constexpr std::size_t kMaxReplyBytes = std::size_t(1) << 20;
inline constexpr double kRequestTimeout = 20;

// The fields every request starts with, in the server's order. Every field
// is sent, also an empty one.
Json commonBody(const std::string& method, const std::string& applicationCode,
                const VentiroDeviceValues& device);

// The key is the secret's first 16 bytes, zero-padded; none when the cipher fails.
std::optional<platform::Bytes> encryptBody(const Json& body, const std::string& secretKey);

// The POST of `body` to <base>/api; none when the body cannot be encrypted.
std::optional<platform::HttpRequest> makeRequest(const std::string& baseUrl,
                                                 const std::string& applicationCode,
                                                 const std::string& secretKey, const Json& body,
                                                 double timeout = kRequestTimeout);

// The reply's JSON object, or none (logged with the method's name) when the
// exchange failed, the status is not 2xx or the body is not a JSON object.
std::optional<Json> replyObject(const platform::HttpResponse& response, const std::string& method);

} // namespace ventiro_wire

} // namespace scribora
