/*
 * Holds the badge rules and their persisted state. startLoading reads all items once through the
 * secret-store queue; apply copies them in and marks the state loaded. Only after that do replies,
 * foreground checks, opening the page and saving take effect, and a reply that comes earlier is
 * parsed and kept in pendingReply_. Each change that may affect the badge ends in postChange,
 * which ZorletMore answers by redrawing. Writes go out one item at a time through
 * ZorletKeyChainStore.
 */
#include "promotion/badge/ZorletState.h"

#include "platform/foundation/Date.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/security/SecretStoreQueue.h"
#include "promotion/BundleInfo.h"
#include "promotion/badge/ZorletKeyChainStore.h"
#include "promotion/badge/ZorletParser.h"
#include "promotion/badge/ZorletSystemUtils.h"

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

std::string decimal(double value) {
    // The shortest text that reads back as the same number.
    char buffer[64];
    // Seventeen significant digits keep any double exact, and %g drops trailing zeros: 2.5 gives
    // "2.5".
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

std::optional<ArchiveValue> unarchive(const std::optional<std::string>& stored) {
    if (!stored) {
        return std::nullopt;
    }
    // The archive's bytes are kept as the text's raw characters, as bytesText writes them, so they
    // are read back byte for byte.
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

struct ZorletState::Stored {
    std::optional<std::string> timeBase;
    bool firstDelay = false;
    bool show = false;
    bool seeBadge = false;
    std::string country;
    std::string device;
    std::optional<std::string> version;
    std::optional<std::string> savedSettings;
};

std::shared_ptr<ZorletState> ZorletState::create() {
    auto state = std::shared_ptr<ZorletState>(new ZorletState());
    state->startLoading();
    return state;
}

ZorletState::ZorletState() : service_("qov.brovia." + bundle_info::bundleIdentifier()) {}

ZorletState::~ZorletState() = default;

void ZorletState::startLoading() {
    SecretStoreQueue::shared().read(
        service_,
        {kTimeFirstShow, kStateFirstDelay, kShow, kSeeBadge, kCountry, kDevice, kVersion, kSavedSettings},
        [weak = weak_from_this()](std::optional<SecretValues> values) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            // No values means the store did not answer within kLoadTimeout. gaveUp_ makes any
            // later apply and every later reply do nothing, and the waiting reply is dropped.
            if (!values) {
                self->gaveUp_ = true;
                self->pendingReply_.reset();
                log("Badge: the keychain did not answer; the badge stays off for this run");
                return;
            }
            self->apply(storedFrom(*values));
        },
        kLoadTimeout);
}

ZorletState::Stored ZorletState::storedFrom(const SecretValues& values) {
    // A missing item becomes none, so flags read false and country and device read empty.
    auto text = [&values](const char* key) -> std::optional<std::string> {
        auto found = values.find(key);
        return found == values.end() ? std::nullopt : std::optional(found->second);
    };
    auto flag = [&text](const char* key) { return ZorletKeyChainStore::boolFromText(text(key)); };
    Stored stored;
    stored.timeBase = text(kTimeFirstShow);
    stored.firstDelay = flag(kStateFirstDelay);
    stored.show = flag(kShow);
    stored.seeBadge = flag(kSeeBadge);
    stored.country = text(kCountry).value_or("");
    stored.device = text(kDevice).value_or("");
    stored.version = text(kVersion);
    stored.savedSettings = text(kSavedSettings);
    return stored;
}

void ZorletState::apply(const Stored& stored) {
    // apply runs at most once and never after giving up.
    if (gaveUp_ || loaded_) {
        return;
    }
    loaded_ = true;
    m_timeIntervalBeginWork = stored.timeBase ? std::strtod(stored.timeBase->c_str(), nullptr) : 0;
    b_stateFirstDellay = stored.firstDelay;
    // A missing or unreadable time base makes strtod yield 0. The clock then starts now and is
    // stored, so the first delay counts from the first run.
    if (m_timeIntervalBeginWork == 0) {
        m_timeIntervalBeginWork = timeIntervalSince1970Now();
        ZorletKeyChainStore::setString(decimal(m_timeIntervalBeginWork), kTimeFirstShow, service_);
    }
    b_stateShow = stored.show;
    b_stateSeeBadge = stored.seeBadge;
    p_stateCountry = stored.country;
    p_stateDevice = stored.device;
    // -1 stays when there is no version archive or it holds no integer.
    p_stateAdVersion = -1;
    if (auto version = unarchive(stored.version)) {
        p_stateAdVersion = version->integerValue().value_or(-1);
    }
    p_dictClickMoreGlobal.clear();
    if (auto saved = unarchive(stored.savedSettings)) {
        if (const auto& dictionary = saved->dictionary()) {
            for (const auto& [key, value] : dictionary->entries) {
                if (key.string()) {
                    // An entry is kept even when its value reads false, and versionWasOpened
                    // checks presence, not the flag.
                    p_dictClickMoreGlobal[*key.string()] = value.boolValue().value_or(false);
                }
            }
        }
    }
    // A moved-from optional stays engaged, so the reset is what clears it. The pending
    // announcement is applied in place of a plain postChange.
    if (auto pending = std::move(pendingReply_)) {
        pendingReply_.reset();
        applyAnnouncement(*pending);
        return;
    }
    postChange();
}

bool ZorletState::isEligibleDeviceAndCountry() const {
    // Matches are exact: a stored "us" does not match "US" from getCountry, while "all" matches
    // anything.
    return (p_stateDevice == ZorletSystemUtils::iPhone_or_iPad() || p_stateDevice == "all") &&
           (p_stateCountry == ZorletSystemUtils::getCountry() || p_stateCountry == "all");
}

bool ZorletState::versionWasOpened(long long version) const {
    return p_dictClickMoreGlobal.count(std::to_string(version)) > 0;
}

bool ZorletState::comeOnWhenDelayPassed() {
    // Worked: before any appearance the delay is kFirstDelay. A base 172801 s ago passes, but
    // 172800 s does not. Afterwards the base is now, and the next appearance needs kLaterDelay.
    const double elapsed = timeIntervalSince1970Now() - m_timeIntervalBeginWork;
    const double delay = b_stateFirstDellay ? kLaterDelay : kFirstDelay;
    if (elapsed <= delay) {
        return false;
    }
    b_stateFirstDellay = true;
    b_stateSeeBadge = true;
    m_timeIntervalBeginWork = timeIntervalSince1970Now();
    // Only the time base and the first-delay flag are written here; callers store b_stateSeeBadge.
    ZorletKeyChainStore::setString(decimal(m_timeIntervalBeginWork), kTimeFirstShow, service_);
    ZorletKeyChainStore::setBool(true, kStateFirstDelay, service_);
    return true;
}

void ZorletState::updateState(const nlohmann::json* reply) {
    if (!reply) {
        return;
    }
    const auto announcement = ZorletParser::announcement(*reply);
    // Before the load the announcement is parsed at once, and only the latest is kept. After
    // giving up, replies are dropped.
    if (!loaded_) {
        if (!gaveUp_) {
            pendingReply_ = announcement;
        }
        return;
    }
    applyAnnouncement(announcement);
}

void ZorletState::applyAnnouncement(const std::optional<ZorletParser::Announcement>& announcement) {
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
    // Example: stored version 7 is already opened and the server announces 7, so the badge goes
    // off. If it announces 8 with show true and device and country matching, 8 is recorded. The
    // badge then comes on only if the delay has passed; otherwise it keeps its earlier value.
    if (announced == p_stateAdVersion && versionWasOpened(announced)) {
        b_stateSeeBadge = false;
    } else if (!b_stateShow || !isEligibleDeviceAndCountry()) {
        b_stateSeeBadge = false;
    } else {
        p_stateAdVersion = announced;
        comeOnWhenDelayPassed();
    }
    saveData();
    postChange();
}

void ZorletState::fromBackground() {
    RunLoop::main().callAfter(kForegroundCheckDelay, weakCall(weak_from_this(), [](ZorletState& self) {
                                  self.afterFromBackground();
                              }));
}

void ZorletState::afterFromBackground() {
    if (!loaded_) {
        return;
    }
    // A country mismatch comes first and turns the badge off and posts, even when it already was
    // off.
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
    // The badge flag is stored and posted only when the delay check turned it on.
    if (comeOnWhenDelayPassed()) {
        ZorletKeyChainStore::setBool(true, kSeeBadge, service_);
        postChange();
    }
}

void ZorletState::viewAd() {
    if (!loaded_ || !b_stateSeeBadge) {
        return;
    }
    b_stateSeeBadge = false;
    ZorletKeyChainStore::setBool(false, kSeeBadge, service_);
    // The opened list is keyed by the version's decimal text, such as "8", the same form
    // versionWasOpened looks up.
    p_dictClickMoreGlobal[std::to_string(p_stateAdVersion)] = true;
    saveToKeyChain();
    postChange();
}

void ZorletState::saveData() {
    // Nothing is stored before the load, so defaults never overwrite the stored items.
    if (!loaded_) {
        return;
    }
    ZorletKeyChainStore::setBool(b_stateShow, kShow, service_);
    ZorletKeyChainStore::setBool(b_stateSeeBadge, kSeeBadge, service_);
    ZorletKeyChainStore::setString(p_stateCountry, kCountry, service_);
    ZorletKeyChainStore::setString(p_stateDevice, kDevice, service_);
    ZorletKeyChainStore::setString(bytesText(KeyedArchiver::archivedDataWithRootObject(
                                       ArchiveValue::numberWithInteger(p_stateAdVersion))),
                                   kVersion, service_);
    saveToKeyChain();
}

void ZorletState::saveToKeyChain() {
    if (!loaded_) {
        return;
    }
    // Each entry becomes version text mapped to an archived flag, and the whole map goes into one
    // item.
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
