#pragma once
// The message client's stored items in the secret store, service "Ventiro".
// Lists and launch counters are JSON texts; three keys start with the
// application code, the others are shared by every application of the maker.
// An item that is missing or cannot be read gives an empty list or none.
// The items are read once into memory; every change is written through.

#include "promotion/messages/CampaignRules.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace scribora {

struct LaunchParams {
    double firstLaunchTime = 0; // seconds since 2001
    int runNum = 0;
};

class VentiroKeychain {
public:
    static constexpr const char* kService = "Ventiro";

    explicit VentiroKeychain(std::string applicationCode = {}) : code_(std::move(applicationCode)) {}
    // Another code names other items: they are read again.
    void setApplicationCode(std::string code);
    // Kept for the record; access groups have no meaning on Linux.
    void setAccessGroup(std::string group) { accessGroup_ = std::move(group); }

    // Reads every item through the keyring lane, off the main thread;
    // `loaded` runs on the main loop with true once they are in memory, or
    // with false when the keyring did not answer in time. Until loaded, the
    // getters give empty lists and none, and the setters store nothing, so a
    // keyring that does not answer loses no stored item.
    void load(std::function<void(bool answered)> loaded);
    bool isLoaded() const { return loaded_; }

    Json shownList() const { return readArray(code_ + "shownList"); }
    void setShownList(const Json& list) { write(code_ + "shownList", list.dump()); }
    Json recentList() const { return readArray(code_ + "recentList"); }
    void setRecentList(const Json& list) { write(code_ + "recentList", list.dump()); }
    void setApplicationsList(const Json& list) { write("applicationsList", list.dump()); }
    void setPromotingList(const Json& list) { write("promotingList", list.dump()); }
    Json promotingList() const { return readArray("promotingList"); }

    // None when missing or unreadable.
    std::optional<LaunchParams> launchParams() const;
    // The run count as "%d" text, or as a JSON number (both forms are read).
    void setLaunchParams(const LaunchParams& params, bool runNumAsText);

    // Seconds since 2001; 0 when missing.
    double lastImpressionDate() const;
    void setLastImpressionDate(double seconds);

    // 40 lower-case hex digits, made once and kept; empty until loaded.
    std::string installIdentifier();

private:
    std::optional<std::string> item(const std::string& key) const;
    Json readArray(const std::string& key) const;
    void write(const std::string& key, const std::string& value);

    std::string code_;
    std::string accessGroup_;
    bool loaded_ = false;
    // Which load's answer counts: an older one is for another code.
    std::shared_ptr<int> generation_ = std::make_shared<int>(0);
    std::map<std::string, std::string> items_;
};

} // namespace scribora
