/*
 * Implements the campaign rules over nlohmann JSON. The readers text, number and wholeNumber are
 * what every rule uses to tolerate a missing field or the other scalar kind. filterCompaigns keeps
 * the objects that pass the age-and-run, date and installed filters and sorts them into once-only,
 * every-n-th-run and other groups. It then picks at random from the first group that is not empty.
 * The recent-list helpers replace records by promoted application and keep the newest
 * kRecentLimit.
 */
#include "promotion/messages/CampaignRules.h"

#include "platform/foundation/JsonMember.h"
#include "platform/foundation/WholeNumber.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

namespace scribora::campaign_rules {

namespace {

constexpr const char* kOwner = "Message server: a record's";

bool isText(const Json& object, const char* key, const char* value) {
    auto found = text(object, key);
    return found && *found == value;
}

std::optional<Json> pickAtRandom(const std::vector<const Json*>& candidates, const Context& context) {
    if (candidates.empty()) {
        return std::nullopt;
    }
    // With no random source the first candidate is always taken. Otherwise r modulo the count
    // decides: r = 7 over 3 candidates picks index 1.
    const std::uint32_t r = context.random ? context.random() : 0;
    return *candidates[r % candidates.size()];
}

bool listHoldsText(const Json& list, const std::string& value) {
    if (!list.is_array()) {
        return false;
    }
    // Only text items are compared, so a numeric code in the list never matches.
    return std::any_of(list.begin(), list.end(), [&](const Json& item) {
        return item.is_string() && item.get<std::string>() == value;
    });
}

} // namespace

std::optional<std::string> text(const Json& object, const char* key) {
    if (!object.is_object()) {
        return std::nullopt;
    }
    auto it = object.find(key);
    if (it == object.end()) {
        return std::nullopt;
    }
    if (it->is_string()) {
        return it->get<std::string>();
    }
    // Whole numbers become decimal text, so an "id" of 42 and one of "42" compare equal. A float,
    // boolean or object is logged and read as none.
    if (it->is_number_integer()) {
        return std::to_string(it->get<long long>());
    }
    platform::logWrongJsonKind(kOwner, key, platform::JsonKind::Text);
    return std::nullopt;
}

double number(const Json& object, const char* key) {
    if (!object.is_object()) {
        return 0;
    }
    auto it = object.find(key);
    if (it == object.end()) {
        return 0;
    }
    if (it->is_number()) {
        return it->get<double>();
    }
    if (it->is_string()) {
        // strtod reads the leading number of a text: "12abc" gives 12, and "abc" gives 0 with
        // nothing logged.
        return std::strtod(it->get<std::string>().c_str(), nullptr);
    }
    platform::logWrongJsonKind(kOwner, key, platform::JsonKind::Number);
    return 0;
}

std::optional<long long> wholeNumber(const Json& object, const char* key) {
    return platform::wholeNumber<long long>(number(object, key));
}

bool filterAgeAndRun(const Json& campaign, int days, int runs) {
    const auto wantedDays = wholeNumber(campaign, "days");
    const auto wanted = wholeNumber(campaign, "runs");
    if (!wantedDays || !wanted) {
        return false; // a damaged campaign is never shown
    }
    // The device must be at least "days" whole days old.
    if (days < *wantedDays) {
        return false;
    }
    // With match_runs_exactly "0", any run at or past "runs" qualifies. Otherwise, including when
    // the field is missing, only that exact run does: runs = 4 completed means this is run 5,
    // which matches "runs": 5.
    if (isText(campaign, "match_runs_exactly", "0")) {
        return runs >= *wanted;
    }
    return *wanted == runs + 1LL;
}

bool filterTimeInterval(const Json& campaign, double now1970) {
    // A campaign lacking either date has no window and always passes.
    if (!campaign.contains("date_start") || !campaign.contains("date_end")) {
        return true;
    }
    // Read at single precision, as the server's clients always have: the
    // window has a grain of 128 s for present-day times.
    const float start = static_cast<float>(number(campaign, "date_start"));
    const float end = static_cast<float>(number(campaign, "date_end"));
    // An end of 0, which is also what an unreadable end gives, lifts the whole window, start
    // included.
    if (end == 0) {
        return true;
    }
    return start <= now1970 && now1970 <= end;
}

bool filterInstalled(const Json& campaign, const std::string& applicationCode, const Json& installedList) {
    auto key = text(campaign, "promotion_app_sdk_key");
    // A campaign promoting nothing, or promoting this application itself, passes. Otherwise it
    // passes only while the promoted application is not in the installed list.
    if (!key || *key == applicationCode) {
        return true;
    }
    return !listHoldsText(installedList, *key);
}

bool checkWasShawn(const Json& campaign, const Json& shownList, const std::string& bundleVersion) {
    auto id = text(campaign, "id");
    if (!id || !shownList.is_array()) {
        return false;
    }
    // each_update "0" means once ever. Otherwise a record counts only with the current
    // bundleVersion, so after an update the campaign may show again.
    const bool onceEver = isText(campaign, "each_update", "0");
    for (const auto& record : shownList) {
        if (text(record, "id") == id && (onceEver || text(record, "bundleVersion") == bundleVersion)) {
            return true;
        }
    }
    return false;
}

int everyPeriod(const std::string& visibility) {
    if (visibility.empty() || !std::isdigit(static_cast<unsigned char>(visibility.back()))) {
        return 0;
    }
    // Only the last digit counts: "EVERY12" is every second run.
    return visibility.back() - '0';
}

bool filterEvery(const Json& campaign, int runs) {
    auto visibility = text(campaign, "visibility");
    // A visibility without "EVERY" never passes here. For "EVERY3": runs = 5 gives current 6, and
    // 6 % 3 == 0 passes; runs = 0 gives current 1, below 3, and fails.
    if (!visibility || visibility->find("EVERY") == std::string::npos) {
        return false;
    }
    const int period = everyPeriod(*visibility);
    const long long current = runs + 1LL;
    return period >= 1 && current >= period && current % period == 0;
}

std::optional<Json> filterCompaigns(const Json& companies, const Context& context) {
    if (!companies.is_array()) {
        return std::nullopt;
    }
    std::vector<const Json*> qualified;
    for (const auto& campaign : companies) {
        // Only objects are tested, and the three filters run in order, stopping at the first that
        // refuses.
        if (campaign.is_object() && filterAgeAndRun(campaign, context.days, context.runs) &&
            filterTimeInterval(campaign, context.now1970) &&
            filterInstalled(campaign, context.applicationCode, context.installedList)) {
            qualified.push_back(&campaign);
        }
    }
    std::vector<const Json*> onetime;
    std::vector<const Json*> every;
    std::vector<const Json*> others;
    // A once-only campaign already shown, an every-n-th one that is not due this run, and a
    // campaign with no visibility fall into no group and are dropped.
    for (const Json* campaign : qualified) {
        auto visibility = text(*campaign, "visibility");
        if (visibility && *visibility == "ONETIME") {
            if (!checkWasShawn(*campaign, context.shownList, context.bundleVersion)) {
                onetime.push_back(campaign);
            }
        } else if (filterEvery(*campaign, context.runs)) {
            every.push_back(campaign);
        } else if (visibility && visibility->find("EVERY") == std::string::npos) {
            others.push_back(campaign);
        }
    }
    // Groups are tried in this order; the first group that is not empty wins, however many
    // campaigns the later ones hold.
    for (const auto* group : {&onetime, &every, &others}) {
        if (!group->empty()) {
            return pickAtRandom(*group, context);
        }
    }
    return std::nullopt;
}

void addComgaignToRecentList(Json& recentList, const Json& record) {
    if (!recentList.is_array()) {
        recentList = Json::array();
    }
    // Matching compares optional texts, so records without the key match each other too. Only the
    // first match is replaced.
    const auto key = text(record, "promotion_app_sdk_key");
    for (auto& existing : recentList) {
        if (text(existing, "promotion_app_sdk_key") == key) {
            existing = record;
            return;
        }
    }
    recentList.push_back(record);
}

void truncateRecentIfNeeded(Json& recentList) {
    if (!recentList.is_array()) {
        recentList = Json::array();
        return;
    }
    // Each time read once, so a damaged one is logged once.
    std::vector<std::pair<double, const Json*>> records;
    for (const auto& record : recentList) {
        records.emplace_back(number(record, "timestamp"), &record);
    }
    // A stable sort keeps list order among equal timestamps. A missing timestamp reads as 0 and
    // sorts after every positive one.
    std::stable_sort(records.begin(), records.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    if (records.size() > kRecentLimit) {
        records.resize(kRecentLimit);
    }
    // The kept records are copied into a new array before assignment, because the pairs point into
    // recentList.
    Json kept = Json::array();
    for (const auto& record : records) {
        kept.push_back(*record.second);
    }
    recentList = std::move(kept);
}

} // namespace scribora::campaign_rules
