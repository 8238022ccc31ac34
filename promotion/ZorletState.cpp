/*
 * Keeps the promotion badge's state in the keychain store under one service name and decides when
 * the badge shows. create() builds it through a shared_ptr, which the weak_from_this in
 * fromBackground needs, and loads the stored values first. A server reply goes through updateState
 * and a return to the foreground through fromBackground. Both gate the badge on the show flag,
 * device, country, already opened versions and a delay since a stored start time. viewAd hides the
 * badge and marks its version opened.
 */
#include "promotion/ZorletState.h"

#include "platform/foundation/Date.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "promotion/BundleInfo.h"
#include "promotion/ZorletKeyChainStore.h"
#include "promotion/ZorletParser.h"
#include "promotion/ZorletSystemUtils.h"

#include <cstdlib>
#include <span>

namespace scribora {

using namespace platform;

namespace {

constexpr const char* kTimeFirstShow = "SAVE_KEY_UD_TIME_FIRST_SHOW";
constexpr const char* kStateFirstDelay = "SAVE_KEY_UD_STATE_FIRST_DELLAY";
constexpr const char* kShow = "show";
constexpr const char* kSeeBadge = "ZQ_CURRENT_KEY_VIEW_BADGE";
constexpr const char* kCountry = "country";
constexpr const char* kDevice = "device";
constexpr const char* kVersion = "version";
constexpr const char* kSavedSettings = "saved_settings";

// %.17g may print extra digits, so 0.1 becomes 0.10000000000000001, but strtod reads that text
// back as the same double.
std::string decimal(double value) {
    // The shortest text that reads back as the same number.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

// Stored strings carry archive bytes as raw chars. A missing entry or bytes that fail to decode
// give none, and load then keeps its defaults.
std::optional<ArchiveValue> unarchive(const std::optional<std::string>& stored) {
    if (!stored) {
        return std::nullopt;
    }
    auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(stored->data()), stored->size());
    auto result = KeyedUnarchiver::unarchiveObjectWithData(bytes);
    if (!result) {
        return std::nullopt;
    }
    return result.root;
}

std::string bytesText(const std::optional<std::vector<std::uint8_t>>& bytes) {
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

} // namespace

std::shared_ptr<ZorletState> ZorletState::create() {
    auto state = std::shared_ptr<ZorletState>(new ZorletState());
    state->load();
    return state;
}

// Every key lives under this service name, so changing the bundle identifier starts from empty
// state.
ZorletState::ZorletState() : service_("qov.brovia." + bundle_info::bundleIdentifier()) {}

ZorletState::~ZorletState() = default;

void ZorletState::load() {
    auto base = ZorletKeyChainStore::stringForKey(kTimeFirstShow, service_);
    m_timeIntervalBeginWork = base ? std::strtod(base->c_str(), nullptr) : 0;
    b_stateFirstDellay = ZorletKeyChainStore::BoolForKey(kStateFirstDelay, service_);
    // A missing start time, or text strtod cannot read, gives 0 and counts as the first run. The
    // current time is stored as the start of the first delay.
    if (m_timeIntervalBeginWork == 0) {
        m_timeIntervalBeginWork = timeIntervalSince1970Now();
        ZorletKeyChainStore::setString(decimal(m_timeIntervalBeginWork), kTimeFirstShow, service_);
    }
    p_strAPP_ID.clear();
    b_stateShow = ZorletKeyChainStore::BoolForKey(kShow, service_);
    b_stateSeeBadge = ZorletKeyChainStore::BoolForKey(kSeeBadge, service_);
    p_stateCountry = ZorletKeyChainStore::stringForKey(kCountry, service_).value_or("");
    p_stateDevice = ZorletKeyChainStore::stringForKey(kDevice, service_).value_or("");
    // -1 means no version is known, either because none is stored or because the stored value is
    // not an integer.
    p_stateAdVersion = -1;
    if (auto version = unarchive(ZorletKeyChainStore::stringForKey(kVersion, service_))) {
        p_stateAdVersion = version->integerValue().value_or(-1);
    }
    p_dictClickMoreGlobal.clear();
    if (auto saved = unarchive(ZorletKeyChainStore::stringForKey(kSavedSettings, service_))) {
        if (const auto& dictionary = saved->dictionary()) {
            for (const auto& [key, value] : dictionary->entries) {
                // Only string keys are kept, and a value that is not a boolean counts as not
                // opened.
                if (key.string()) {
                    p_dictClickMoreGlobal[*key.string()] = value.boolValue().value_or(false);
                }
            }
        }
    }
}

// A stored "all" matches any device or any country.
bool ZorletState::isEligibleDeviceAndCountry() const {
    return (p_stateDevice == ZorletSystemUtils::iPhone_or_iPad() || p_stateDevice == "all") &&
           (p_stateCountry == ZorletSystemUtils::getCountry() || p_stateCountry == "all");
}

bool ZorletState::versionWasOpened(long long version) const {
    return p_dictClickMoreGlobal.count(std::to_string(version)) > 0;
}

// The first wait uses kFirstDelay and later waits use kLaterDelay. An elapsed time equal to the
// delay does not pass. Once the delay passes, the clock restarts. The start time and the flag are
// saved here, but callers must save the badge flag themselves.
bool ZorletState::comeOnWhenDelayPassed() {
    const double elapsed = timeIntervalSince1970Now() - m_timeIntervalBeginWork;
    const double delay = b_stateFirstDellay ? kLaterDelay : kFirstDelay;
    if (elapsed <= delay) {
        return false;
    }
    b_stateFirstDellay = true;
    b_stateSeeBadge = true;
    m_timeIntervalBeginWork = timeIntervalSince1970Now();
    ZorletKeyChainStore::setString(decimal(m_timeIntervalBeginWork), kTimeFirstShow, service_);
    ZorletKeyChainStore::setBool(true, kStateFirstDelay, service_);
    return true;
}

void ZorletState::updateState(const std::optional<nlohmann::json>& reply) {
    // A missing or unusable reply changes nothing, not even the store.
    const auto announcement = reply ? ZorletParser::announcement(*reply) : std::nullopt;
    if (!announcement) {
        return;
    }
    b_stateShow = announcement->show;
    if (announcement->device) {
        p_stateDevice = *announcement->device;
    }
    if (announcement->country) {
        p_stateCountry = *announcement->country;
    }
    const long long announced = announcement->version;
    // Cases in order. Take stored version 3 with "3" opened. An announcement of 3 hides the badge.
    // An announcement of 4 that is not shown, or not eligible, also hides it. Otherwise 4 is
    // recorded, and the badge turns on only if the delay has passed.
    if (announced == p_stateAdVersion && versionWasOpened(announced)) {
        b_stateSeeBadge = false;
    } else if (!b_stateShow || !isEligibleDeviceAndCountry()) {
        b_stateSeeBadge = false;
    } else {
        p_stateAdVersion = announced;
        comeOnWhenDelayPassed();
    }
    // Every usable reply is saved and announced, even when nothing changed.
    saveData();
    postChange();
}

void ZorletState::fromBackground() {
    // The weak reference skips the check if the state is gone when the delay ends.
    RunLoop::main().callAfter(kForegroundCheckDelay, weakCall(weak_from_this(), [](ZorletState& self) {
                                  self.afterFromBackground();
                              }));
}

void ZorletState::afterFromBackground() {
    // Only a country mismatch hides the badge here. The device and show checks below just stop it
    // from turning on.
    if (p_stateCountry != ZorletSystemUtils::getCountry() && p_stateCountry != "all") {
        b_stateSeeBadge = false;
        ZorletKeyChainStore::setBool(false, kSeeBadge, service_);
        postChange();
        return;
    }
    if (versionWasOpened(p_stateAdVersion)) {
        return;
    }
    if (!b_stateShow || (p_stateDevice != ZorletSystemUtils::iPhone_or_iPad() && p_stateDevice != "all")) {
        return;
    }
    if (comeOnWhenDelayPassed()) {
        ZorletKeyChainStore::setBool(true, kSeeBadge, service_);
        postChange();
    }
}

// Does nothing unless the badge is showing. Recording the version as opened keeps later checks
// from showing it again.
void ZorletState::viewAd() {
    if (!b_stateSeeBadge) {
        return;
    }
    b_stateSeeBadge = false;
    ZorletKeyChainStore::setBool(false, kSeeBadge, service_);
    p_dictClickMoreGlobal[std::to_string(p_stateAdVersion)] = true;
    saveToKeyChain();
    postChange();
}

// The start time and first-delay flag are left out, because comeOnWhenDelayPassed and load write
// those themselves.
void ZorletState::saveData() {
    ZorletKeyChainStore::setBool(b_stateShow, kShow, service_);
    ZorletKeyChainStore::setBool(b_stateSeeBadge, kSeeBadge, service_);
    ZorletKeyChainStore::setString(p_stateCountry, kCountry, service_);
    ZorletKeyChainStore::setString(p_stateDevice, kDevice, service_);
    ZorletKeyChainStore::setString(bytesText(KeyedArchiver::archivedDataWithRootObject(
                                       ArchiveValue::numberWithInteger(p_stateAdVersion))),
                                   kVersion, service_);
    saveToKeyChain();
}

// Rewrites the whole opened-versions map as one archived dictionary of version strings to
// booleans, the form load reads back.
void ZorletState::saveToKeyChain() {
    std::vector<std::pair<ArchiveValue, ArchiveValue>> entries;
    for (const auto& [version, opened] : p_dictClickMoreGlobal) {
        entries.emplace_back(ArchiveValue(version), ArchiveValue::numberWithBool(opened));
    }
    ZorletKeyChainStore::setString(bytesText(KeyedArchiver::archivedDataWithRootObject(
                                       ArchiveValue::dictionaryWithEntries(std::move(entries)))),
                                   kSavedSettings, service_);
}

void ZorletState::postChange() {
    NotificationCenter::defaultCenter().postNotificationName(kChangeStateNotification);
}

} // namespace scribora
