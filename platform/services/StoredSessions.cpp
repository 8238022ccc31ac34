#include "platform/services/StoredSessions.h"

#include "platform/foundation/BoundedJson.h"
#include "platform/foundation/JsonMember.h"
#include "platform/foundation/Log.h"

#include <nlohmann/json.hpp>

namespace platform {

namespace {

using SessionJson = nlohmann::ordered_json;

constexpr const char* kNoteServiceDamaged = "NoteServiceSession: the stored session is damaged; not used";
constexpr const char* kNoteServiceOwner = "NoteServiceSession: the stored session's";
constexpr const char* kFileHostDamaged = "FileHostAccount: the stored tokens are damaged; not used";
constexpr const char* kFileHostOwner = "FileHostAccount: the stored tokens'";

// The stored object, or none (logged) when the text holds none.
std::optional<SessionJson> storedObject(const std::string& text, const char* damaged) {
    auto json = parseBoundedJson<SessionJson>(text);
    if (!json.is_object()) {
        log(damaged);
        return std::nullopt;
    }
    return json;
}

// Tokens come from replies: one that is not UTF-8 (no service sends one) is
// written with replacement characters rather than thrown on, and the
// service refuses it when it is next used.
std::string dumped(const SessionJson& json) {
    return json.dump(-1, ' ', false, SessionJson::error_handler_t::replace);
}

} // namespace

std::optional<NoteServiceLink> readNoteServiceLink(const std::string& text) {
    const auto json = storedObject(text, kNoteServiceDamaged);
    if (!json) {
        return std::nullopt;
    }
    auto token = jsonText(*json, "token", kNoteServiceOwner);
    auto noteStoreUrl = jsonText(*json, "noteStoreUrl", kNoteServiceOwner);
    if (!token || token->empty() || !noteStoreUrl || noteStoreUrl->empty()) {
        log(kNoteServiceDamaged);
        return std::nullopt;
    }
    // Without a time of its own the token is kept until the service refuses it.
    return NoteServiceLink{std::move(*token), std::move(*noteStoreUrl),
                           jsonNumber(*json, "expires", kNoteServiceOwner)};
}

std::string storedNoteServiceLink(const NoteServiceLink& link) {
    SessionJson json{{"token", link.token}, {"noteStoreUrl", link.noteStoreUrl}};
    if (link.expires) {
        json["expires"] = *link.expires;
    }
    return dumped(json);
}

std::optional<FileHostTokens> readFileHostTokens(const std::string& text) {
    const auto json = storedObject(text, kFileHostDamaged);
    if (!json) {
        return std::nullopt;
    }
    auto access = jsonText(*json, "access_token", kFileHostOwner);
    if (!access || access->empty()) {
        log(kFileHostDamaged);
        return std::nullopt;
    }
    return FileHostTokens{std::move(*access), jsonText(*json, "refresh_token", kFileHostOwner).value_or("")};
}

std::string storedFileHostTokens(const FileHostTokens& tokens) {
    SessionJson json;
    json["access_token"] = tokens.accessToken;
    json["refresh_token"] = tokens.refreshToken;
    return dumped(json);
}

} // namespace platform
