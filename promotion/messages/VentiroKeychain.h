#pragma once
// The message client's stored items in the secret store, service "Ventiro".
// Lists and launch counters are JSON texts; three keys start with the
// application code, the others are shared by every application of the maker.
// An item that is missing or cannot be read gives an empty list or none.

#include "promotion/messages/CampaignRules.h"

#include <optional>
#include <string>

namespace scribora {

struct LaunchParams {
    double firstLaunchTime = 0; // seconds since 2001
    int runNum = 0;
};

class VentiroKeychain {
public:
    explicit VentiroKeychain(std::string applicationCode = {}) : code_(std::move(applicationCode)) {}
    void setApplicationCode(std::string code) { code_ = std::move(code); }
    // Kept for the record; access groups have no meaning on Linux.
    void setAccessGroup(std::string group) { accessGroup_ = std::move(group); }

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

    static constexpr const char* kService = "Ventiro";

private:
    Json readArray(const std::string& key) const;
    void write(const std::string& key, const std::string& value) const;

    std::string code_;
    std::string accessGroup_;
};

} // namespace scribora
