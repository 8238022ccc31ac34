/*
 * Keeps an in-memory copy of one application code's items in the secret store. load reads six keys
 * in the background and takes the reply only if no newer load or code change came after it. Until
 * a load succeeds, every write is dropped and the install identifier is empty. The shown list,
 * recent list and launch record keys carry the code as a prefix; the promoting list, last
 * impression date and install identifier are shared by all codes.
 */
#include "promotion/messages/VentiroKeychain.h"

#include "platform/foundation/BoundedJson.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/JsonMember.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/WholeNumber.h"
#include "platform/security/Encoding.h"
#include "platform/security/KeyDerivation.h"
#include "platform/security/SecretStoreQueue.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace scribora {

namespace {

// Not prefixed by the code, so every application code sees the same identifier.
constexpr const char* kInstallKey = "installIdentifier";

// A number of the stored launch record, or the text of one.
std::optional<double> numberOf(const Json& record, const char* key) {
    const auto it = record.find(key);
    if (it == record.end()) {
        return std::nullopt;
    }
    if (it->is_number()) {
        return it->get<double>();
    }
    if (it->is_string()) {
        const std::string text = it->get<std::string>();
        char* end = nullptr;
        const double parsed = std::strtod(text.c_str(), &end);
        if (!text.empty() && end && *end == '\0') {
            return parsed;
        }
        return std::nullopt;
    }
    platform::logWrongJsonKind("Message server: the stored launch record's", key, platform::JsonKind::Number);
    return std::nullopt;
}

} // namespace

void VentiroKeychain::setApplicationCode(std::string code) {
    // Setting the same code again keeps the loaded items; a new one drops them, stops writes until
    // the next load, and makes a pending load's reply stale.
    if (code == code_) {
        return;
    }
    code_ = std::move(code);
    loaded_ = false;
    items_.clear();
    ++*generation_;
}

void VentiroKeychain::load(std::function<void(bool answered)> loaded) {
    // Each load takes a new generation, so of overlapping loads only the last one's reply is
    // applied.
    const int generation = ++*generation_;
    std::weak_ptr<int> current = generation_;
    platform::SecretStoreQueue::shared().read(kService,
                                              {code_ + "shownList", code_ + "recentList", "promotingList",
                                               code_ + "launchParams", "lastImpressionDate", kInstallKey},
                                              [this, current, generation, loaded = std::move(loaded)](
                                                  std::optional<platform::SecretValues> values) {
                                                  // `current` outlives neither this keychain nor a newer
                                                  // load.
                                                  auto alive = current.lock();
                                                  if (!alive || *alive != generation) {
                                                      return;
                                                  }
                                                  // A failed read keeps the earlier items and loaded
                                                  // state; the callback still runs, with false.
                                                  if (values) {
                                                      items_ = std::move(*values);
                                                      loaded_ = true;
                                                  }
                                                  loaded(values.has_value());
                                              });
}

std::optional<std::string> VentiroKeychain::item(const std::string& key) const {
    auto found = items_.find(key);
    return found == items_.end() ? std::nullopt : std::optional(found->second);
}

Json VentiroKeychain::readArray(const std::string& key) const {
    auto stored = item(key);
    if (!stored) {
        return Json::array();
    }
    Json list = platform::parseBoundedJson<Json>(*stored);
    if (!list.is_array()) {
        platform::log("Message server: the stored " + key + " is not a list; it starts empty");
        return Json::array();
    }
    return list;
}

void VentiroKeychain::write(const std::string& key, const std::string& value) {
    // Before a successful load the value is neither cached nor stored.
    if (!loaded_) {
        return;
    }
    items_[key] = value;
    platform::SecretStoreQueue::shared().write(kService, key, value);
}

std::string VentiroKeychain::installIdentifier() {
    if (!loaded_) {
        return {};
    }
    // Only a 40-character value, the hex of 20 bytes, is reused; anything else is replaced by a
    // new random one and written.
    if (auto stored = item(kInstallKey); stored && stored->size() == 40) {
        return *stored;
    }
    auto bytes = platform::secureRandomBytes(20);
    // When no random bytes are available the result is empty and nothing is written.
    if (!bytes) {
        return {};
    }
    std::string identifier = platform::hexString(*bytes);
    write(kInstallKey, identifier);
    return identifier;
}

std::optional<LaunchParams> VentiroKeychain::launchParams() const {
    auto stored = item(code_ + "launchParams");
    if (!stored) {
        return std::nullopt;
    }
    const Json object = platform::parseBoundedJson<Json>(*stored);
    const auto first = object.is_object() ? numberOf(object, "firstLaunchTimeImterval") : std::nullopt;
    const auto runs = object.is_object() ? numberOf(object, "runNum") : std::nullopt;
    // A damaged record is none: a time that is not finite, or a run number
    // that does not fit or cannot be counted on from.
    constexpr int kDamaged = std::numeric_limits<int>::max();
    // A stored run number equal to the largest int also counts as damaged, since it matches the
    // marker.
    const int runNum = runs ? platform::wholeNumber<int>(*runs).value_or(kDamaged) : kDamaged;
    if (!first || !std::isfinite(*first) || runNum == kDamaged) {
        platform::log("Message server: the stored launch record is damaged; the history starts again");
        return std::nullopt;
    }
    return LaunchParams{*first, runNum};
}

void VentiroKeychain::setLaunchParams(const LaunchParams& params, bool runNumAsText) {
    Json object = Json::object();
    // The time is always stored as text and the run number as text or as a number; numberOf reads
    // both forms back.
    object["firstLaunchTimeImterval"] = platform::secondsString(params.firstLaunchTime);
    if (runNumAsText) {
        object["runNum"] = std::to_string(params.runNum);
    } else {
        object["runNum"] = params.runNum;
    }
    write(code_ + "launchParams", object.dump());
}

double VentiroKeychain::lastImpressionDate() const {
    auto stored = item("lastImpressionDate");
    // A missing date gives 0, and so does text that strtod cannot read.
    return stored ? std::strtod(stored->c_str(), nullptr) : 0;
}

void VentiroKeychain::setLastImpressionDate(double seconds) {
    // Dropped like any write until a load has succeeded.
    write("lastImpressionDate", platform::secondsString(seconds));
}

} // namespace scribora
