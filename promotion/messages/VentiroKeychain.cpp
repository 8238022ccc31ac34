#include "promotion/messages/VentiroKeychain.h"

#include "platform/foundation/BoundedJson.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/WholeNumber.h"
#include "platform/security/SecretStore.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace scribora {

namespace {

std::optional<double> numberOf(const Json& value) {
    if (value.is_number()) {
        return value.get<double>();
    }
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        char* end = nullptr;
        const double parsed = std::strtod(text.c_str(), &end);
        if (!text.empty() && end && *end == '\0') {
            return parsed;
        }
    }
    return std::nullopt;
}

} // namespace

Json VentiroKeychain::readArray(const std::string& key) const {
    auto stored = platform::SecretStore::shared().read(kService, key);
    if (!stored) {
        return Json::array();
    }
    Json list = platform::parseBoundedJson<Json>(*stored);
    return list.is_array() ? list : Json::array();
}

void VentiroKeychain::write(const std::string& key, const std::string& value) const {
    if (!platform::SecretStore::shared().write(kService, key, value)) {
        platform::log("Message server: could not store " + key);
    }
}

std::optional<LaunchParams> VentiroKeychain::launchParams() const {
    auto stored = platform::SecretStore::shared().read(kService, code_ + "launchParams");
    if (!stored) {
        return std::nullopt;
    }
    Json object = platform::parseBoundedJson<Json>(*stored);
    if (!object.is_object() || !object.contains("firstLaunchTimeImterval") || !object.contains("runNum")) {
        return std::nullopt;
    }
    auto first = numberOf(object["firstLaunchTimeImterval"]);
    auto runs = numberOf(object["runNum"]);
    // A damaged record is none: a time that is not finite, or a run number
    // that does not fit or cannot be counted on from.
    constexpr int kDamaged = std::numeric_limits<int>::max();
    const int runNum = runs ? platform::wholeNumber<int>(*runs).value_or(kDamaged) : kDamaged;
    if (!first || !std::isfinite(*first) || runNum == kDamaged) {
        return std::nullopt;
    }
    return LaunchParams{*first, runNum};
}

void VentiroKeychain::setLaunchParams(const LaunchParams& params, bool runNumAsText) {
    Json object = Json::object();
    object["firstLaunchTimeImterval"] = platform::secondsString(params.firstLaunchTime);
    if (runNumAsText) {
        object["runNum"] = std::to_string(params.runNum);
    } else {
        object["runNum"] = params.runNum;
    }
    write(code_ + "launchParams", object.dump());
}

double VentiroKeychain::lastImpressionDate() const {
    auto stored = platform::SecretStore::shared().read(kService, "lastImpressionDate");
    return stored ? std::strtod(stored->c_str(), nullptr) : 0;
}

void VentiroKeychain::setLastImpressionDate(double seconds) {
    write("lastImpressionDate", platform::secondsString(seconds));
}

} // namespace scribora
