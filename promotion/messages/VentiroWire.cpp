/*
 * Builds the message server's requests and checks its replies, with no state kept between calls. A
 * request starts from commonBody, gains the method's own fields, and goes through makeRequest,
 * which encrypts the dumped JSON with encryptBody and wraps the cipher bytes in a POST carrying
 * the code header, the timeout and the reply size cap. The response is then handed to replyObject
 * with the same method name, which logs and drops any failed, non-2xx or non-object answer.
 */
#include "promotion/messages/VentiroWire.h"

#include "platform/foundation/BoundedJson.h"
#include "platform/foundation/Log.h"
#include "platform/net/Url.h"
#include "platform/security/Aes128.h"

namespace scribora::ventiro_wire {

Json commonBody(const std::string& method, const std::string& applicationCode,
                const VentiroDeviceValues& device) {
    Json body = Json::object();
    body["method"] = method;
    body["applicationCode"] = applicationCode;
    body["applicationVersion"] = device.applicationVersion;
    body["osVersion"] = device.osVersion;
    body["applicationLocale"] = device.locale;
    body["applicationOpenUDID"] = device.openUdid;
    body["applicationODIN"] = device.odin;
    body["resolution"] = device.resolution;
    body["adsIdentifier"] = device.adsIdentifier;
    return body;
}

std::optional<platform::Bytes> encryptBody(const Json& body, const std::string& secretKey) {
    // The wire format has room for 16 key bytes; a longer secret is cut.
    auto key = platform::aes128KeyFromText(std::string_view(secretKey).substr(0, 16));
    // aes128KeyFromText may refuse the text; no bytes are made then, and makeRequest returns none
    // as well.
    if (!key) {
        return std::nullopt;
    }
    // The dumped text is encrypted whole, so the method name and every field travel only as cipher
    // bytes; the application code is readable only in the header.
    return platform::aes128EcbEncrypt(platform::bytesOf(body.dump()), *key);
}

std::optional<platform::HttpRequest> makeRequest(const std::string& baseUrl,
                                                 const std::string& applicationCode,
                                                 const std::string& secretKey, const Json& body,
                                                 double timeout) {
    auto encrypted = encryptBody(body, secretKey);
    if (!encrypted) {
        return std::nullopt;
    }
    platform::HttpRequest request;
    request.method = "POST";
    // Every method goes to the same "api" path, so the server tells methods apart only by the
    // "method" field inside the encrypted body.
    request.url = platform::urlByAppendingPath(baseUrl, "api");
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"},
                       {"vtApplicationCode", applicationCode}};
    request.body = std::move(*encrypted);
    request.timeout = timeout;
    // The 1 MiB kMaxReplyBytes limit is handed to the HTTP client with the request.
    request.maxBodyBytes = kMaxReplyBytes;
    return request;
}

std::optional<Json> replyObject(const platform::HttpResponse& response, const std::string& method) {
    // Not completed means no HTTP answer arrived; the client's error text is logged with the
    // method name.
    if (!response.completed) {
        platform::log("Message server: " + method + " failed: " + response.error);
        return std::nullopt;
    }
    if (!response.succeeded()) {
        platform::log("Message server: " + method + " answered with status " +
                      std::to_string(response.status));
        return std::nullopt;
    }
    // A reply that parses to an array, a number or a string is refused by the object check below,
    // like one that does not parse to an object at all.
    Json reply = platform::parseBoundedJson<Json>(response.body.begin(), response.body.end());
    if (!reply.is_object()) {
        platform::log("Message server: " + method + " reply is not a JSON object");
        return std::nullopt;
    }
    return reply;
}

} // namespace scribora::ventiro_wire
