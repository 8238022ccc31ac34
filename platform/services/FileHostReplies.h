#pragma once
// Reading the file host's JSON replies (tokens, upload sessions, uploads,
// errors), apart from the client so that they can be checked on their own.

#include "platform/net/HttpClient.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace platform::file_host_reply {

// The body's JSON object; none when it is not one.
std::optional<nlohmann::ordered_json> jsonBody(const HttpResponse& response);
// The field's text; empty when it is missing or not a text (logged).
std::string textField(const nlohmann::ordered_json& json, const char* key);
// What went wrong, for the log: the service's error summary when it gave
// one, else the transport's or the status's text. Never a token.
std::string failureText(const HttpResponse& response);

} // namespace platform::file_host_reply
