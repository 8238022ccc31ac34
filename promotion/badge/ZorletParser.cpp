/*
 * Turns the server's reply bytes into a JSON object and reads the announcement from it. Both steps
 * return none instead of failing, and field problems are logged under the kOwner prefix.
 */
#include "promotion/badge/ZorletParser.h"

#include "platform/foundation/BoundedJson.h"
#include "platform/foundation/JsonMember.h"
#include "platform/foundation/WholeNumber.h"

namespace scribora {

namespace {

constexpr const char* kOwner = "Badge: the reply's";

// The reply's numbers, JSON true and false among them (they read as 1 and
// 0); none, logged, for anything else.
std::optional<double> finiteNumberOf(const nlohmann::json& value, const char* key) {
    if (value.is_boolean()) {
        return value.get<bool>() ? 1 : 0;
    }
    if (platform::isJsonKind(value, platform::JsonKind::Number)) {
        return value.get<double>();
    }
    platform::logWrongJsonKind(kOwner, key, platform::JsonKind::Number);
    return std::nullopt;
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
    const auto showField = reply.find("show");
    const auto versionField = reply.find("version");
    // Both fields are required. A reply lacking either announces nothing, and the state keeps what
    // it had.
    if (showField == reply.end() || versionField == reply.end()) {
        return std::nullopt;
    }
    const auto show = finiteNumberOf(*showField, "show");
    const auto number = finiteNumberOf(*versionField, "version");
    // A version read as 3.0 becomes 3. A field that is not a number skips the whole-number step.
    const auto version = number ? platform::wholeNumber<long long>(*number) : std::nullopt;
    if (!show || !version) {
        return std::nullopt;
    }
    // Any nonzero show counts as true, for example 0.5 or JSON true.
    Announcement announcement{*show != 0, *version, std::nullopt, std::nullopt};
    // params is optional. When it, or device or country within it, is absent, the field stays none
    // and the state keeps its stored value.
    if (const auto* params = platform::jsonMember(reply, "params", platform::JsonKind::Object, kOwner)) {
        announcement.device = platform::jsonText(*params, "device", "Badge: the reply's params'");
        announcement.country = platform::jsonText(*params, "country", "Badge: the reply's params'");
    }
    return announcement;
}

} // namespace scribora
