/*
 * Reads file host replies: a bounded parse that yields a JSON object or nothing, text fields where
 * "" stands for missing, and a log line made of the transport error plus the service's error text.
 */
#include "platform/services/FileHostReplies.h"

#include "platform/foundation/BoundedJson.h"
#include "platform/foundation/JsonMember.h"

namespace platform::file_host_reply {

using Json = nlohmann::ordered_json;

std::optional<Json> jsonBody(const HttpResponse& response) {
    auto json = parseBoundedJson<Json>(response.body.begin(), response.body.end());
    return json.is_discarded() || !json.is_object() ? std::nullopt : std::optional(std::move(json));
}

std::string textField(const Json& json, const char* key) {
    return jsonText(json, key, "File host: the reply's").value_or("");
}

// Prefers "error_summary" over "error": with response.error E and summary S the result is "E (S)".
// With no usable body it is E alone, or "no answer" when E is empty.
std::string failureText(const HttpResponse& response) {
    if (auto json = jsonBody(response)) {
        if (auto summary = textField(*json, "error_summary"); !summary.empty()) {
            return response.error + " (" + summary + ")";
        }
        if (auto error = textField(*json, "error"); !error.empty()) {
            return response.error + " (" + error + ")";
        }
    }
    return response.error.empty() ? "no answer" : response.error;
}

} // namespace platform::file_host_reply
