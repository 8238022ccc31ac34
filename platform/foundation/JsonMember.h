#pragma once
// Members of JSON from outside (server replies, stored values, files) read
// as the type their reader expects. nlohmann's own readers (value(), get<>(),
// operator[]) throw on a member of another type; these never throw: such a
// member counts as missing, and one log line names its owner and the
// member, never its value.

#include "platform/foundation/Log.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class JsonKind {
    Text,
    Number,      // finite, integer or not
    WholeNumber, // an integer in the text
    Boolean,
    Object,
    Array,
};

template <typename Json> bool isJsonKind(const Json& value, JsonKind kind) {
    switch (kind) {
    case JsonKind::Text:
        return value.is_string();
    case JsonKind::Number:
        return value.is_number_integer() ||
               (value.is_number_float() && std::isfinite(value.template get<double>()));
    case JsonKind::WholeNumber:
        return value.is_number_integer();
    case JsonKind::Boolean:
        return value.is_boolean();
    case JsonKind::Object:
        return value.is_object();
    case JsonKind::Array:
        return value.is_array();
    }
    return false;
}

inline const char* jsonKindName(JsonKind kind) {
    switch (kind) {
    case JsonKind::Text:
        return "a text";
    case JsonKind::Number:
        return "a finite number";
    case JsonKind::WholeNumber:
        return "a whole number";
    case JsonKind::Boolean:
        return "true or false";
    case JsonKind::Object:
        return "an object";
    case JsonKind::Array:
        return "a list";
    }
    return "of its kind";
}

// The line a member of the wrong type gets: `owner` names whose member it
// is ("Badge: the reply's"), then "\"<key>\" is not <kind>; left out".
inline void logWrongJsonKind(std::string_view owner, std::string_view key, JsonKind kind) {
    log(std::string(owner) + " \"" + std::string(key) + "\" is not " + jsonKindName(kind) + "; left out");
}

// The member when `object` holds `key` of `kind`; none when `object` is no
// object (its reader checks that) or holds no such member, and none with a
// log line when the member is of another type.
template <typename Json>
const Json* jsonMember(const Json& object, const char* key, JsonKind kind, std::string_view owner) {
    if (!object.is_object()) {
        return nullptr;
    }
    const auto found = object.find(key);
    if (found == object.end()) {
        return nullptr;
    }
    if (!isJsonKind(*found, kind)) {
        logWrongJsonKind(owner, key, kind);
        return nullptr;
    }
    return &*found;
}

template <typename Json>
std::optional<std::string> jsonText(const Json& object, const char* key, std::string_view owner) {
    const Json* member = jsonMember(object, key, JsonKind::Text, owner);
    return member ? std::optional(member->template get<std::string>()) : std::nullopt;
}

template <typename Json>
std::optional<double> jsonNumber(const Json& object, const char* key, std::string_view owner) {
    const Json* member = jsonMember(object, key, JsonKind::Number, owner);
    return member ? std::optional(member->template get<double>()) : std::nullopt;
}

} // namespace platform
