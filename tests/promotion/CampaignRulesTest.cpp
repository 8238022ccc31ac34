/*
 * Exercises the campaign filters and the chooser: age, run, date-window and installed-app filters;
 * the EVERYn period rule; once-only campaigns and when they show again; the order in which
 * filterCompaigns prefers candidates; and the capped recent list. Each context has a fixed now,
 * the application code SELF, bundle version 1.0, and a random source that returns 0 unless a test
 * replaces it.
 */
#include "promotion/messages/CampaignRules.h"

#include <gtest/gtest.h>

using namespace scribora;
using namespace scribora::campaign_rules;

namespace {

constexpr double kNow = 1797238800.0;

// With random returning 0, the choice among equal candidates falls on the first one.
Context contextAt(int days, int runs) {
    Context context;
    context.days = days;
    context.runs = runs;
    context.now1970 = kNow;
    context.applicationCode = "SELF";
    context.bundleVersion = "1.0";
    context.random = [] { return 0u; };
    return context;
}

std::optional<std::string> chosenId(const Json& companies, const Context& context) {
    auto chosen = filterCompaigns(companies, context);
    return chosen ? text(*chosen, "id") : std::nullopt;
}

} // namespace

TEST(CampaignRulesTest, AgeRunDateAndInstalledFilters) {
    struct Case {
        const char* what;
        Json campaign;
        bool qualifies;
    };
    const Case cases[] = {
        // runs 4: the current run is 5.
        {"exact run 5", {{"runs", 5}}, true},
        {"exact run 4", {{"runs", 4}}, false},
        {"exact by default", {{"runs", 5}, {"match_runs_exactly", "1"}}, true},
        {"least run 4", {{"runs", 4}, {"match_runs_exactly", "0"}}, true},
        {"least run 5", {{"runs", 5}, {"match_runs_exactly", "0"}}, false},
        {"days reached", {{"runs", 5}, {"days", 3}}, true},
        {"days not reached", {{"runs", 5}, {"days", 4}}, false},
        {"numbers as texts", {{"runs", "5"}, {"days", "3"}}, true},
        {"end 0, any start", {{"runs", 5}, {"date_start", kNow + 9999}, {"date_end", 0}}, true},
        {"only a start", {{"runs", 5}, {"date_start", kNow + 9999}}, true},
        {"inside the window", {{"runs", 5}, {"date_start", kNow - 3600}, {"date_end", kNow + 3600}}, true},
        {"window over", {{"runs", 5}, {"date_start", kNow - 7200}, {"date_end", kNow - 3600}}, false},
        // Single precision: a start 30 s ahead already reads as now.
        {"128-second grain", {{"runs", 5}, {"date_start", kNow + 30}, {"date_end", kNow + 3600}}, true},
        {"promotes an installed app", {{"runs", 5}, {"promotion_app_sdk_key", "OTHER"}}, false},
        {"promotes itself", {{"runs", 5}, {"promotion_app_sdk_key", "SELF"}}, true},
        {"promotes a missing app", {{"runs", 5}, {"promotion_app_sdk_key", "NEW"}}, true},
    };
    // Only OTHER counts as installed, so a campaign promoting it is dropped, while one promoting
    // SELF or an absent app passes.
    const Json installed = Json::array({"OTHER"});
    // Near kNow, neighbouring float values are 128 apart, so kNow and kNow + 30 round to the same
    // float, and a start 30 s ahead is not after now.
    for (const auto& c : cases) {
        // Age 3 and a stored run count of 4. In exact mode runs must be 5; with match_runs_exactly
        // 0, runs 4 passes and 5 does not. days must not exceed 3. A date_end of 0, or none,
        // leaves the start unchecked.
        const bool passes = filterAgeAndRun(c.campaign, 3, 4) && filterTimeInterval(c.campaign, kNow) &&
                            filterInstalled(c.campaign, "SELF", installed);
        EXPECT_EQ(passes, c.qualifies) << c.what;
    }
}

TEST(CampaignRulesTest, CampaignsWithDamagedAgeOrRunNumbersAreNeverShown) {
    // Each would pass the age and run filters if its number were read as the
    // most negative whole number.
    const Json cases[] = {
        {{"runs", 5}, {"days", 1e300}},
        {{"runs", 5}, {"days", -1e300}},
        {{"runs", 5}, {"days", "inf"}},
        {{"runs", 5}, {"days", "-inf"}},
        {{"runs", 5}, {"days", "nan"}},
        {{"runs", 5}, {"days", "9223372036854775808"}},
        {{"runs", "1e300"}, {"match_runs_exactly", "0"}},
        {{"runs", -1e300}, {"match_runs_exactly", "0"}},
        {{"runs", "-infinity"}, {"match_runs_exactly", "0"}},
        {{"runs", "nan"}, {"match_runs_exactly", "0"}},
        {{"runs", 1e19}, {"match_runs_exactly", "0"}},
    };
    // 9223372036854775808 is 2^63, one past the largest signed 64-bit integer, and 1e19 lies
    // beyond it too.
    for (const auto& campaign : cases) {
        SCOPED_TRACE(campaign.dump());
        EXPECT_FALSE(filterAgeAndRun(campaign, 3, 4));
    }
    // The largest numbers that fit still count.
    EXPECT_TRUE(filterAgeAndRun({{"runs", -9.2e18}, {"match_runs_exactly", "0"}}, 3, 4));
    // A days value of 9.2e18 fits, and is simply far above age 3, so it fails.
    EXPECT_FALSE(filterAgeAndRun({{"runs", 5}, {"days", 9.2e18}}, 3, 4));
}

TEST(CampaignRulesTest, EveryTakesThePeriodFromTheLastDigit) {
    struct Case {
        const char* visibility;
        bool qualifies;
    };
    // runs 5: the current run is 6.
    const Case cases[] = {{"EVERY3", true},  {"EVERY2", true},  {"EVERY4", false},
                          {"EVERY12", true}, {"EVERY0", false}, {"EVERY", false},
                          {"EVERY6", true},  {"EVERY7", false}, {"SOMETIMES2", false}};
    // The period is the last digit alone, so EVERY12 tests run 6 against 2 and passes; EVERY0 and
    // a bare EVERY have no period, and SOMETIMES2 lacks the prefix.
    for (const auto& c : cases) {
        EXPECT_EQ(filterEvery(Json{{"visibility", c.visibility}}, 5), c.qualifies) << c.visibility;
    }
    EXPECT_FALSE(filterEvery(Json::object(), 5));
}

TEST(CampaignRulesTest, OnceOnlyThenEveryThenOthers) {
    Json companies = Json::array({
        {{"id", "other"}, {"visibility", "ALWAYS"}, {"match_runs_exactly", "0"}},
        {{"id", "every"}, {"visibility", "EVERY2"}, {"match_runs_exactly", "0"}},
        {{"id", "once"}, {"visibility", "ONETIME"}, {"each_update", "0"}, {"match_runs_exactly", "0"}},
        {{"id", "nothing"}, {"match_runs_exactly", "0"}}, // no visibility: never chosen
    });
    Context context = contextAt(0, 5);
    // With run 6, three campaigns qualify, and the ONETIME one wins over EVERY2 and ALWAYS.
    EXPECT_EQ(chosenId(companies, context), "once");

    // With each_update 0, the earlier showing counts even though it was under version 0.9, so the
    // once-only campaign is skipped.
    context.shownList = Json::array({{{"id", "once"}, {"bundleVersion", "0.9"}}});
    EXPECT_EQ(chosenId(companies, context), "every");

    context.runs = 6; // run 7: no EVERY2
    EXPECT_EQ(chosenId(companies, context), "other");

    // Removing the ALWAYS campaign leaves only one already shown, one off its period and one
    // without visibility.
    companies.erase(0);
    EXPECT_EQ(chosenId(companies, context), std::nullopt);
}

TEST(CampaignRulesTest, OnceOnlyShowsAgainAfterAnUpdateOnlyWhenAskedTo) {
    const Json onceEver = {{"id", "7"}, {"visibility", "ONETIME"}, {"each_update", "0"}};
    const Json perVersion = {{"id", "7"}, {"visibility", "ONETIME"}, {"each_update", "1"}};
    const Json shown = Json::array({{{"id", "7"}, {"bundleVersion", "1.0"}}});
    // each_update 0 counts a showing in any version; each_update 1 counts it only under the same
    // bundle version.
    EXPECT_TRUE(checkWasShawn(onceEver, shown, "1.0"));
    EXPECT_TRUE(checkWasShawn(onceEver, shown, "1.1"));
    EXPECT_TRUE(checkWasShawn(perVersion, shown, "1.0"));
    EXPECT_FALSE(checkWasShawn(perVersion, shown, "1.1"));
    // Ids compare as text, whether the server sent a number or a text.
    EXPECT_TRUE(
        checkWasShawn(Json{{"id", 7}, {"visibility", "ONETIME"}, {"each_update", "0"}}, shown, "1.0"));
}

TEST(CampaignRulesTest, RandomChoiceIsTakenModuloTheCandidates) {
    Json companies = Json::array();
    for (const char* id : {"a", "b", "c"}) {
        companies.push_back({{"id", id}, {"visibility", "X"}, {"match_runs_exactly", "0"}});
    }
    Context context = contextAt(0, 0);
    context.random = [] { return 4u; };
    // Three candidates and a random value of 4 give index 4 % 3 = 1, the second campaign.
    EXPECT_EQ(chosenId(companies, context), "b");
}

TEST(CampaignRulesTest, RecentListKeepsOnePerAppNewestFirstAtMostTen) {
    Json recent = Json::array();
    // Twelve records for distinct apps, each followed by truncation, leave the ten newest: ids 11
    // down to 2.
    for (int i = 0; i < 12; ++i) {
        addComgaignToRecentList(recent, {{"compaignID", std::to_string(i)},
                                         {"promotion_app_sdk_key", "APP" + std::to_string(i)},
                                         {"timestamp", 1000 + i}});
        truncateRecentIfNeeded(recent);
    }
    ASSERT_EQ(recent.size(), 10u);
    EXPECT_EQ(recent.front()["compaignID"], "11");
    EXPECT_EQ(recent.back()["compaignID"], "2");

    // A newer campaign for an app already listed replaces its record.
    addComgaignToRecentList(recent,
                            {{"compaignID", "new"}, {"promotion_app_sdk_key", "APP5"}, {"timestamp", 5000}});
    truncateRecentIfNeeded(recent);
    ASSERT_EQ(recent.size(), 10u);
    EXPECT_EQ(recent.front()["compaignID"], "new");
    int app5 = 0;
    for (const auto& record : recent) {
        app5 += record["promotion_app_sdk_key"] == "APP5";
    }
    EXPECT_EQ(app5, 1);
}
