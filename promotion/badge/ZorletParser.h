#pragma once
// Reads the badge server's reply.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace scribora {

class ZorletParser {
public:
    // The reply's JSON object; none for no bytes, bytes that do not parse,
    // or JSON that is not an object.
    static std::optional<nlohmann::json> getStateFromServerData(const std::vector<std::uint8_t>& data);

    // What a reply announces: whether the badge may show, the page version
    // and, when given, the device kind and country it is meant for.
    struct Announcement {
        bool show = false;
        long long version = 0;
        std::optional<std::string> device;
        std::optional<std::string> country;
    };
    // None for a damaged reply: "show" or "version" missing or not a number
    // (true and false count as 1 and 0), or a number that is not finite or,
    // for the version, not a whole number that fits.
    static std::optional<Announcement> announcement(const nlohmann::json& reply);
};

} // namespace scribora
