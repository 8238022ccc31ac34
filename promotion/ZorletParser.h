#pragma once
// Reads the badge server's reply.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace scribora {

class ZorletParser {
public:
    // The reply's JSON object; none for no bytes, bytes that do not parse,
    // or JSON that is not an object.
    static std::optional<nlohmann::json> getStateFromServerData(const std::vector<std::uint8_t>& data);
};

} // namespace scribora
