#include "promotion/badge/ZorletParser.h"

#include "platform/foundation/BoundedJson.h"
#include "platform/foundation/WholeNumber.h"

#include <cmath>

namespace scribora {

namespace {

// The reply's numbers, JSON true and false among them (they read as 1 and 0).
std::optional<double> finiteNumberOf(const nlohmann::json& value) {
    if (value.is_boolean()) {
        return value.get<bool>() ? 1 : 0;
    }
    if (value.is_number() && std::isfinite(value.get<double>())) {
        return value.get<double>();
    }
    return std::nullopt;
}

std::optional<std::string> textOf(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? std::optional(it->get<std::string>()) : std::nullopt;
}

} // namespace

std::optional<nlohmann::json> ZorletParser::getStateFromServerData(const std::vector<std::uint8_t>& data) {
    if (data.empty()) {
        return std::nullopt;
    }
    auto reply = platform::parseBoundedJson<nlohmann::json>(data.begin(), data.end());
    if (!reply.is_object()) {
        return std::nullopt;
    }
    return reply;
}

std::optional<ZorletParser::Announcement> ZorletParser::announcement(const nlohmann::json& reply) {
    if (!reply.is_object()) {
        return std::nullopt;
    }
    auto showField = reply.find("show");
    auto versionField = reply.find("version");
    if (showField == reply.end() || versionField == reply.end()) {
        return std::nullopt;
    }
    const auto show = finiteNumberOf(*showField);
    const auto number = finiteNumberOf(*versionField);
    const auto version = number ? platform::wholeNumber<long long>(*number) : std::nullopt;
    if (!show || !version) {
        return std::nullopt;
    }
    Announcement announcement{*show != 0, *version, std::nullopt, std::nullopt};
    if (auto params = reply.find("params"); params != reply.end() && params->is_object()) {
        announcement.device = textOf(*params, "device");
        announcement.country = textOf(*params, "country");
    }
    return announcement;
}

} // namespace scribora
