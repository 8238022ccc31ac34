/*
 * Turns the reply bytes into a JSON object, or none.
 */
#include "promotion/ZorletParser.h"

namespace scribora {

std::optional<nlohmann::json> ZorletParser::getStateFromServerData(const std::vector<std::uint8_t>& data) {
    if (data.empty()) {
        return std::nullopt;
    }
    // Exceptions are off, so unparsable bytes give a discarded value, which fails the object
    // check.
    auto reply = nlohmann::json::parse(data.begin(), data.end(), nullptr, false);
    if (!reply.is_object()) {
        return std::nullopt;
    }
    return reply;
}

} // namespace scribora
