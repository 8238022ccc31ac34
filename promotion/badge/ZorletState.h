#pragma once
// The badge's rules and stored state. The badge comes on when the server
// announces a page version the user has not opened, for this kind of device
// and country, once the appearance delay has passed since the time base
// (2 days before the first appearance, 4 days after); opening the More page
// takes it away and remembers the version for good. Everything is kept in
// the secret store under "qov.brovia.<bundle identifier>".
//
// The stored state is read through the keyring lane, never on the main
// thread. Until it has come the state shows nothing and stores nothing (the
// latest server reply waits for it); when it has not come within
// kLoadTimeout the badge stays off for the run and a late answer is dropped.

#include "platform/security/SecretStoreQueue.h"
#include "promotion/badge/ZorletParser.h"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace scribora {

class ZorletState : public std::enable_shared_from_this<ZorletState> {
public:
    static constexpr const char* kChangeStateNotification = "ZQ_NAME_ZORLET_CHANGE_STATE_BADGE";
    static constexpr double kFirstDelay = 172800; // 2 days
    static constexpr double kLaterDelay = 345600; // 4 days
    static constexpr double kForegroundCheckDelay = 1.5;
    static constexpr double kLoadTimeout = 5;

    // Starts reading the stored state; on the very first start the time base is now.
    static std::shared_ptr<ZorletState> create();
    // The stored state has been read (and not given up on).
    bool isLoaded() const { return loaded_; }
    ~ZorletState();

    // The server's reply; none (null) changes nothing. One that comes
    // before the stored state is read waits for it.
    void updateState(const nlohmann::json* reply);
    void updateState(const nlohmann::json& reply) { updateState(&reply); }
    // After a return to the foreground: afterFromBackground in 1.5 s.
    void fromBackground();
    void afterFromBackground();
    // The user opens the More page.
    void viewAd();
    void saveData();
    void saveToKeyChain();

    const std::string& service() const { return service_; }
    std::string p_strAPP_ID;
    bool b_stateShow = false;
    std::string p_stateDevice;
    std::string p_stateCountry;
    long long p_stateAdVersion = -1;
    std::map<std::string, bool> p_dictClickMoreGlobal;
    double m_timeIntervalBeginWork = 0;
    bool b_stateFirstDellay = false;
    bool b_stateSeeBadge = false;

private:
    struct Stored;
    ZorletState();
    void startLoading();
    static Stored storedFrom(const platform::SecretValues& values);
    void apply(const Stored& stored);
    bool isEligibleDeviceAndCountry() const;
    bool versionWasOpened(long long version) const;
    // The badge comes on once the delay since the time base has passed;
    // true when it did.
    bool comeOnWhenDelayPassed();
    void postChange();
    void applyAnnouncement(const std::optional<ZorletParser::Announcement>& announcement);

    std::string service_;
    bool loaded_ = false;
    bool gaveUp_ = false;
    // What the last reply before the stored state was read announced (none
    // for a damaged one); only the announcement is kept, not the reply.
    std::optional<std::optional<ZorletParser::Announcement>> pendingReply_;
};

} // namespace scribora
