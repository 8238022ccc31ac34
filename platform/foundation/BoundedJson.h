#pragma once
// JSON from outside (servers' replies, stored values) read with a bound on
// its nesting. The parser itself keeps its own stack, but the values it
// builds are copied, compared and written out recursively, so a reply of a
// few hundred thousand brackets would overflow the thread's stack in any of
// them. A text nested deeper than the bound reads as discarded, as a text
// that does not parse does.

#include <nlohmann/json.hpp>

#include <string_view>

namespace platform {

// Containers inside containers, the outermost one counting as the first.
inline constexpr int kMaxJsonDepth = 64;

// Json is nlohmann::json or nlohmann::ordered_json. Never throws.
template <typename Json, typename Iterator>
Json parseBoundedJson(Iterator first, Iterator last, bool ignoreComments = false) {
    bool tooDeep = false;
    // A container past the bound is left out, and so is everything in it, so
    // nothing deep is ever built; the parse goes on to its end without
    // recursion, and the whole text is refused after it.
    const typename Json::parser_callback_t bound = [&tooDeep](int depth, typename Json::parse_event_t event,
                                                              Json&) {
        const bool opens =
            event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
        if (opens && depth >= kMaxJsonDepth) {
            tooDeep = true;
            return false;
        }
        return true;
    };
    Json parsed = Json::parse(first, last, bound, false, ignoreComments);
    if (tooDeep) {
        return Json(Json::value_t::discarded);
    }
    return parsed;
}

template <typename Json> Json parseBoundedJson(std::string_view text, bool ignoreComments = false) {
    return parseBoundedJson<Json>(text.begin(), text.end(), ignoreComments);
}

} // namespace platform
