#pragma once
// The rules that choose which campaign of a message-server reply is shown:
// the device's age and run number, the date window, whether the promoted
// application is installed, and the visibility (once, every n-th run,
// otherwise). Pure functions over the reply's JSON, so every rule can be
// checked on its own; the recent list of promoted applications lives here too.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace scribora {

using Json = nlohmann::ordered_json;

namespace campaign_rules {

// What the rules read besides the campaigns.
struct Context {
    int days = 0;       // whole days since the first launch
    int runs = 0;       // completed runs before this one
    double now1970 = 0; // seconds since 1970
    std::string applicationCode;
    std::string bundleVersion;
    Json installedList = Json::array(); // application codes
    Json shownList = Json::array();     // {"id", "bundleVersion"} records
    std::function<std::uint32_t()> random;
};

// A field as text: texts as they are, whole numbers in decimal; none
// otherwise (a field of another type is logged).
std::optional<std::string> text(const Json& object, const char* key);
// A field as a number (numeric texts too); 0 when missing or not a number
// (a field of another type is logged).
double number(const Json& object, const char* key);
// number() as a whole number (truncated); 0 when missing, none when the
// field is damaged: not finite or too large for a whole number.
std::optional<long long> wholeNumber(const Json& object, const char* key);

bool filterAgeAndRun(const Json& campaign, int days, int runs);
bool filterTimeInterval(const Json& campaign, double now1970);
bool filterInstalled(const Json& campaign, const std::string& applicationCode, const Json& installedList);
bool checkWasShawn(const Json& campaign, const Json& shownList, const std::string& bundleVersion);
// The n of an "EVERY…n" visibility (its last character); 0 when there is none.
int everyPeriod(const std::string& visibility);
bool filterEvery(const Json& campaign, int runs);

// The campaign to show, or none. Once-only campaigns not yet shown come
// first, then every-n-th-run ones, then the rest; one of a group at random.
std::optional<Json> filterCompaigns(const Json& companies, const Context& context);

// Puts the record in place of the one promoting the same application, or
// appends it.
void addComgaignToRecentList(Json& recentList, const Json& record);
// Newest first by "timestamp"; at most kRecentLimit records stay.
void truncateRecentIfNeeded(Json& recentList);
inline constexpr std::size_t kRecentLimit = 10;

} // namespace campaign_rules

} // namespace scribora
