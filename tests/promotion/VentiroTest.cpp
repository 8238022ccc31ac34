// The message client against a loopback server that decrypts and checks
// every request: the chain, the counters, the frequency cap, conversions,
// failure modes, the alert and the banner.

#include "promotion/messages/Ventiro.h"

#include "platform/foundation/Date.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/security/SecretStore.h"
#include "platform/services/UrlOpener.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TouchSimulator.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "promotion/messages/CampaignBanner.h"
#include "promotion/messages/CampaignLink.h"
#include "promotion/messages/Crc16.h"
#include "tests/promotion/PromotionServer.h"
#include "tests/support/TestEnvironment.h"

#include <QBuffer>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

using namespace platform;
using namespace scribora;
using promotion_test::PromotionServer;
using promotion_test::Reply;
using testing_support::TestEnvironment;

namespace {

// The 16-byte key the loopback server decrypts with, and the secret makeClient passes by default.
constexpr const char* kKey = "0123456789abcdef";

// Encodes a solid-colour image as PNG bytes, so a test can serve exact bytes and compute their
// checksum.
std::string pngOf(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// Computes the checksum over the raw bytes the server will serve; a banner test sends it as the
// picture's crc16.
int crcOf(const std::string& bytes) {
    return crc16CcittFalse(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// Wraps campaigns in a success reply: error 0 with the list under "data".
std::string dataReply(const Json& campaigns) {
    return Json{{"error", 0}, {"data", campaigns}}.dump();
}

// One campaign with one alert instance that has a close and an action button. A promotion id of
// "-1" gives an alert with only its close button.
Json alertCampaign(const char* promotionId = "12") {
    return Json::array(
        {{{"id", "c1"},
          {"runs", 0},
          {"match_runs_exactly", "0"},
          {"visibility", "ALWAYS"},
          {"promotion_id", promotionId},
          {"promotion_app_sdk_key", "NEWAPP"},
          {"instances", Json::array({{{"id", "i1"},
                                      {"type", "SYSTEM"},
                                      {"title", "Try Inkwell"},
                                      {"text", "Our new app"},
                                      {"close_button_label", "Later"},
                                      {"action_button_label", "Get it"},
                                      {"campaign_right_button_url", "https://example.com/inkwell"}}})}}});
}

// The network probe always says yes, and both timeouts are 1 s, so a stalled reply ends the chain
// fast. The random source is fixed at 0, so choices repeat from run to run. The device values
// leave the ODIN and the ads identifier unset, and these go out as empty fields.
std::shared_ptr<Ventiro> clientOf(const PromotionServer& server) {
    auto client = Ventiro::create();
    client->setServerHost(server.baseUrl());
    client->setNetworkProbe([] { return true; });
    client->setTimeouts(1, 1);
    client->setRandomSource([] { return 0u; });
    VentiroDeviceValues device;
    device.applicationVersion = "1.0";
    device.osVersion = "12";
    device.locale = "en_US";
    device.openUdid = std::string(40, 'a');
    device.resolution = "768x1024";
    client->setDeviceValues(device);
    return client;
}

// A later run: counters stored, so the chain starts at get_service_info.
void storeLaunch(double daysAgo, int runs) {
    // 86400 seconds make a day. The first launch is placed that many days before now, in seconds
    // since the reference date, and both values are stored as text.
    const double first = Date::now().timeIntervalSinceReferenceDate() - daysAgo * 86400;
    SecretStore::shared().write(
        "Ventiro", "APPlaunchParams",
        Json{{"firstLaunchTimeImterval", secondsString(first)}, {"runNum", std::to_string(runs)}}.dump());
}

// A key window of 768 by 1024 with a root view controller, a recording opener set as the shared
// one, and portrait orientation. Touches advance the fake clock by their own duration.
struct VentiroTest : ::testing::Test {
    TestEnvironment env;
    PromotionServer server{kKey};
    std::shared_ptr<Window> window = Window::create(Rect(0, 0, 768, 1024));
    std::shared_ptr<RecordingUrlOpener> opener = std::make_shared<RecordingUrlOpener>();
    std::shared_ptr<ViewController> screens = std::make_shared<ViewController>();
    TouchSimulator fingers{window, [this](double s) { env.advance(s); }};

    VentiroTest() {
        window->makeKeyAndVisible();
        window->setRootViewController(screens);
        UrlOpener::setShared(opener);
        Device::currentDevice().setOrientation(DeviceOrientation::Portrait);
    }
    // Clears the shared opener and dismisses any alert still up, so the next test starts with no
    // alert showing.
    ~VentiroTest() override {
        UrlOpener::setShared(nullptr);
        if (auto alert = AlertView::visibleAlert()) {
            alert->dismissWithClickedButtonIndex(0, false);
        }
    }

    // Keeps the secret for start(), which sends it with the application code.
    std::shared_ptr<Ventiro> makeClient(const std::string& secret = kKey) {
        secret_ = secret;
        return clientOf(server);
    }
    // Starts the chain and runs the loop until idle, so every step and report has finished before
    // the test checks them.
    void start(Ventiro& client) {
        client.invokeWithParams({{"vtApplicationCode", "APP"}, {"secretKey", secret_}});
        env.runUntilIdle();
    }
    std::optional<std::string> stored(const std::string& key) {
        return SecretStore::shared().read("Ventiro", key);
    }
    // Returns -1 when no record is stored. The run count may be stored as text or as a number, and
    // both are read.
    int storedRuns() {
        auto params = stored("APPlaunchParams");
        if (!params) {
            return -1;
        }
        Json object = Json::parse(*params);
        return object["runNum"].is_string() ? std::stoi(object["runNum"].get<std::string>())
                                            : object["runNum"].get<int>();
    }
    // Runs the main loop until the server has a request of `method`; false
    // when none came within 10 s.
    bool waitForRequest(const std::string& method) {
        return runUntil([&] { return !server.requestsFor(method).empty(); });
    }
    // Runs the main loop until `done` holds; false when it did not within 10 s.
    bool runUntil(const std::function<bool()>& done) {
        // Up to 1000 passes of 10 ms, about 10 s of real time, because the server answers on its
        // own threads and not on the fake clock.
        for (int i = 0; i < 1000 && !done(); ++i) {
            env.loop().runDue();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }
    void tapButton(const std::shared_ptr<View>& button) {
        fingers.tap(button->convertPointToView(button->bounds().center(), nullptr));
    }

    std::string secret_;
};

} // namespace

TEST_F(VentiroTest, FirstRunAsksForHistoryThenServiceInfoThenDataInTheWireFormat) {
    // A secret longer than 16 bytes is cut to the key's 16.
    auto client = makeClient(std::string(kKey) + "-longer-than-16");
    start(*client);

    // A first run has no stored counters, so it asks for the history before the service info and
    // the data.
    ASSERT_EQ(server.methods(), (std::vector<std::string>{"get_history", "get_service_info", "get_data"}));
    // Every request begins with these nine fields, in this order.
    const std::vector<std::string> common{"method",          "applicationCode",   "applicationVersion",
                                          "osVersion",       "applicationLocale", "applicationOpenUDID",
                                          "applicationODIN", "resolution",        "adsIdentifier"};
    for (const auto& request : server.requests()) {
        SCOPED_TRACE(request.method);
        EXPECT_EQ(request.target, "/api");
        EXPECT_EQ(request.codeHeader, "APP");
        EXPECT_EQ(request.contentType, "application/x-www-form-urlencoded");
        std::vector<std::string> keys;
        for (const auto& [key, value] : request.body.items()) {
            keys.push_back(key);
        }
        ASSERT_GE(keys.size(), common.size());
        // Every field is sent, also the empty ones after a missing value.
        EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + common.size()), common);
        EXPECT_EQ(request.body["applicationODIN"], "");
        EXPECT_EQ(request.body["adsIdentifier"], "");
        EXPECT_EQ(request.body["applicationLocale"], "en_US");
    }
    const Json data = server.requestsFor("get_data").front().body;
    // On a first run with an empty history, the lists are empty and both counters are 0. After the
    // chain ends, one run is stored.
    EXPECT_EQ(data["recentList"], Json::array());
    EXPECT_EQ(data["installedList"], Json::array());
    EXPECT_EQ(data["days"], 0);
    EXPECT_EQ(data["runs"], 0);
    EXPECT_EQ(storedRuns(), 1);
    EXPECT_FALSE(client->chainRunning());

    // The next start is a later run: no history.
    auto later = makeClient();
    start(*later);
    EXPECT_EQ(server.requestsFor("get_history").size(), 1u);
    EXPECT_EQ(server.requestsFor("get_data").back().body["runs"], 1);
    EXPECT_EQ(storedRuns(), 2);
}

// History of 3 days and 7 runs: the data request sends 3 and 7, the stored count is 7 plus this
// run, 8, and the client reports 3 days.
TEST_F(VentiroTest, HistoryBackdatesTheFirstLaunch) {
    server.reply("get_history", {200, R"({"error": 0, "data": {"days": 3, "runs": 7}})"});
    auto client = makeClient();
    start(*client);
    const Json data = server.requestsFor("get_data").front().body;
    EXPECT_EQ(data["days"], 3);
    EXPECT_EQ(data["runs"], 7);
    EXPECT_EQ(storedRuns(), 8);
    EXPECT_EQ(client->days(), 3);

    // A history of the wrong form leaves the counters at 0, also one whose
    // counts do not fit.
    const char* wrongForms[] = {
        R"({"days": "many", "runs": 7})",
        R"({"days": 3, "runs": 4294967303})",
        R"({"days": 3, "runs": 18446744073709551615})",
        R"({"days": -4294967293, "runs": 7})",
        R"({"days": 3, "runs": 7e300})",
    };
    for (const char* history : wrongForms) {
        SCOPED_TRACE(history);
        // Removing the record makes each attempt a first run, so the history is asked for every
        // time.
        SecretStore::shared().remove("Ventiro", "APPlaunchParams");
        server.reply("get_history", {200, std::string(R"({"error": 0, "data": )") + history + "}"});
        auto other = makeClient();
        start(*other);
        // A history the client cannot use is treated as none, so the data request sends 0 for both
        // counters.
        EXPECT_EQ(server.requestsFor("get_data").back().body["runs"], 0);
        EXPECT_EQ(server.requestsFor("get_data").back().body["days"], 0);
    }
}

TEST_F(VentiroTest, DamagedStoredCountersAreNoCounters) {
    const std::string twoDaysAgo = secondsString(Date::now().timeIntervalSinceReferenceDate() - 2 * 86400);
    // One damaged record. `firstRun` says whether it is dropped, and `days` is what the data
    // request then reports.
    struct Case {
        std::string first;
        const char* runNum;
        bool firstRun; // the record is dropped and the history asked for
        int days;
    };
    const Case cases[] = {
        {twoDaysAgo, "3", false, 2},  {twoDaysAgo, "1e300", true, 0},      {twoDaysAgo, "-1e300", true, 0},
        {twoDaysAgo, "nan", true, 0}, {twoDaysAgo, "2147483647", true, 0}, {"nan", "3", true, 0},
        {"inf", "3", true, 0},        {"-1e300", "3", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first + " " + c.runNum);
        SecretStore::shared().write("Ventiro", "APPlaunchParams",
                                    Json{{"firstLaunchTimeImterval", c.first}, {"runNum", c.runNum}}.dump());
        // The server keeps every request, so each case counts only the history requests it added.
        const auto histories = server.requestsFor("get_history").size();
        auto client = makeClient();
        start(*client);
        EXPECT_EQ(server.requestsFor("get_history").size() - histories, c.firstRun ? 1u : 0u);
        EXPECT_EQ(server.requestsFor("get_data").back().body["days"], c.days);
        EXPECT_EQ(server.requestsFor("get_data").back().body["runs"], c.firstRun ? 0 : 3);
    }
}

// The stored launch record's fields and the stored lists, of every other
// JSON type: the record is damaged (the history is asked for again), a
// list starts empty; each logged.
TEST_F(VentiroTest, StoredFieldsOfTheWrongTypeAreLeftOutAndLogged) {
    const std::string twoDaysAgo = secondsString(Date::now().timeIntervalSinceReferenceDate() - 2 * 86400);
    // The values are written as JSON of other types, not as text. Each of the two record fields is
    // tried on its own while the other stays valid.
    for (const char* value : {"true", "[]", R"(["3"])", "{}", "null"}) {
        for (const char* field : {"firstLaunchTimeImterval", "runNum"}) {
            SCOPED_TRACE(std::string(field) + " " + value);
            Json record = {{"firstLaunchTimeImterval", twoDaysAgo}, {"runNum", "3"}};
            record[field] = Json::parse(value);
            SecretStore::shared().write("Ventiro", "APPlaunchParams", record.dump());
            const auto histories = server.requestsFor("get_history").size();
            LogCapture log;
            auto client = makeClient();
            start(*client);
            EXPECT_EQ(server.requestsFor("get_history").size() - histories, 1u);
            EXPECT_TRUE(
                log.contains(std::string("launch record's \"") + field + "\" is not a finite number"));
        }
        for (const char* list : {"APPshownList", "APPrecentList"}) {
            SCOPED_TRACE(std::string(list) + " " + value);
            storeLaunch(1, 4);
            SecretStore::shared().write("Ventiro", list, value);
            LogCapture log;
            auto client = makeClient();
            start(*client);
            EXPECT_FALSE(client->chainRunning());
            // "[]" and a list holding "3" are lists, so only the other values log that the stored
            // list is not a list.
            EXPECT_EQ(log.contains(std::string("the stored ") + list + " is not a list"),
                      std::string(value) != "[]" && std::string(value) != R"(["3"])");
            SecretStore::shared().remove("Ventiro", list);
        }
    }
}

TEST_F(VentiroTest, FrequencyCapHoldsBackTheCampaigns) {
    struct Case {
        // Negative means no last impression is stored.
        double impressionDaysAgo; // < 0: none stored
        int serverDays;
        bool asksForData;
    };
    // With the last impression 2 days ago and the server asking for 3 days, the data is held back;
    // 2.9 days is held back too. At 4 days it is asked for, as it is when the server asks for 0
    // days or when no impression is stored.
    const Case cases[] = {{2, 3, false}, {2, 0, true}, {-1, 3, true}, {4, 3, true}, {2.9, 3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.impressionDaysAgo) + " / " + std::to_string(c.serverDays));
        // Resets the counters to 2 runs each time, so the stored count shows whether this run was
        // counted.
        storeLaunch(5, 2);
        if (c.impressionDaysAgo >= 0) {
            const double at = Date::now().timeIntervalSinceReferenceDate() - c.impressionDaysAgo * 86400;
            SecretStore::shared().write("Ventiro", "lastImpressionDate", secondsString(at));
        } else {
            SecretStore::shared().remove("Ventiro", "lastImpressionDate");
        }
        server.reply("get_service_info", {200, Json{{"days", c.serverDays}}.dump()});
        const auto before = server.requestsFor("get_data").size();
        auto client = makeClient();
        start(*client);
        EXPECT_EQ(server.requestsFor("get_data").size() - before, c.asksForData ? 1u : 0u);
        EXPECT_EQ(storedRuns(), c.asksForData ? 3 : 2) << "a held-back run is not counted";
    }
}

// A download is reported only for a record whose promotion key is in installed_list and whose
// application code is this app's. Here that is A and B. The record for a key not installed, and
// the record for A under another app, stay in the promoting list and in the store.
TEST_F(VentiroTest, InstalledPromotionsAreReportedAsDownloadsOnce) {
    storeLaunch(1, 1);
    const Json first = {{"applicationCode", "APP"},
                        {"promotion_app_sdk_key", "A"},
                        {"compaignID", "c1"},
                        {"instanceID", "i1"}};
    const Json second = {{"applicationCode", "APP"},
                         {"promotion_app_sdk_key", "B"},
                         {"compaignID", "c2"},
                         {"instanceID", "i2"}};
    const Json notYet = {{"applicationCode", "APP"},
                         {"promotion_app_sdk_key", "C"},
                         {"compaignID", "c3"},
                         {"instanceID", "i3"}};
    const Json otherApp = {{"applicationCode", "ELSE"},
                           {"promotion_app_sdk_key", "A"},
                           {"compaignID", "c4"},
                           {"instanceID", "i4"}};
    server.reply(
        "get_service_info",
        {200,
         Json{{"installed_list", {"A", "B"}}, {"promotion_list", {first, second, notYet, otherApp}}}.dump()});
    auto client = makeClient();
    start(*client);

    // Each report goes out on a thread of its own, so they may arrive in either order.
    auto downloads = server.requestsFor("add_download");
    ASSERT_EQ(downloads.size(), 2u);
    std::sort(downloads.begin(), downloads.end(), [](const auto& a, const auto& b) {
        return a.body["promotion_app_sdk_key"] < b.body["promotion_app_sdk_key"];
    });
    EXPECT_EQ(downloads[0].body["compaignID"], "c1");
    EXPECT_EQ(downloads[0].body["instanceID"], "i1");
    EXPECT_EQ(downloads[0].body["promotion_app_sdk_key"], "A");
    EXPECT_EQ(downloads[1].body["promotion_app_sdk_key"], "B");
    // The second report also carries the promotion list, encoded as a text.
    EXPECT_TRUE(downloads[1].body["promoList"].is_string());
    EXPECT_EQ(client->promotingList(), Json::array({notYet, otherApp}));
    EXPECT_EQ(client->applicationsList(), Json::array({"A", "B"}));
    EXPECT_EQ(Json::parse(*stored("promotingList")), Json::array({notYet, otherApp}));
}

// Reports past the client's waiting bound are not sent: their records stay
// listed, in memory as in the store, for a later run.
TEST_F(VentiroTest, DownloadsNotSentPastTheBoundStayListed) {
    storeLaunch(1, 1);
    // Bounds the client's requests: those running plus those allowed to wait.
    const std::size_t taken = Ventiro::kConcurrentRequests + Ventiro::kMaxWaitingRequests;
    Json installed = Json::array();
    Json promotions = Json::array();
    // Two more installed promotions than the bound, so the last two reports find no room.
    for (std::size_t i = 0; i < taken + 2; ++i) {
        const std::string key = "K" + std::to_string(i);
        installed.push_back(key);
        promotions.push_back({{"applicationCode", "APP"},
                              {"promotion_app_sdk_key", key},
                              {"compaignID", "c"},
                              {"instanceID", "i"}});
    }
    server.reply("get_service_info",
                 {200, Json{{"installed_list", installed}, {"promotion_list", promotions}}.dump()});
    // Answered late, so that the reports wait while the later ones are made.
    server.reply("add_download", {200, R"({"error": 0})", 0.3});
    auto client = makeClient();
    start(*client);
    EXPECT_EQ(server.requestsFor("add_download").size(), taken);
    const Json notSent = Json::array({promotions[taken], promotions[taken + 1]});
    // Only the records whose reports were never sent remain, in memory and in the store alike.
    EXPECT_EQ(client->promotingList(), notSent);
    EXPECT_EQ(Json::parse(*stored("promotingList")), notSent);
}

TEST_F(VentiroTest, RepliesThatFailShowNothing) {
    // `runCounted` says whether the stored count rises from 4 to 5. A reply that sets an error, a
    // reply over the size limit and a reply that stalls leave the count unchanged.
    struct Case {
        const char* what;
        Reply data;
        bool runCounted;
    };
    const Case cases[] = {
        {"404", {404, dataReply(alertCampaign())}, true},
        {"not JSON", {200, "<html>"}, true},
        {"a JSON list", {200, "[1, 2]"}, true},
        // Well under the size limit; copied or written out, it would overflow the stack.
        {"nested past the readers' bound",
         {200, R"({"x": )" + std::string(100000, '[') + std::string(100000, ']') + R"(, "error": "e"})"},
         true},
        {"error set", {200, R"({"error": 3, "data": []})"}, false},
        {"error of the wrong type", {200, R"({"error": "none", "data": []})"}, true},
        {"over 1 MB", {200, std::string(ventiro_wire::kMaxReplyBytes + 1, ' ')}, false},
        {"stalls past the time-out", {200, dataReply(alertCampaign()), 5}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        storeLaunch(1, 4);
        server.reply("get_data", c.data);
        auto client = makeClient();
        start(*client);
        // Whatever the failure, no alert is up, no impression is reported, the chain has ended and
        // the network indicator is off.
        EXPECT_EQ(AlertView::visibleAlert(), nullptr);
        EXPECT_EQ(server.requestsFor("add_impression").size(), 0u);
        EXPECT_EQ(storedRuns(), c.runCounted ? 5 : 4);
        EXPECT_FALSE(client->chainRunning());
        EXPECT_FALSE(StatusBar::isNetworkActivityIndicatorVisible());
    }
}

// Each field the chain reads, given a value of every other JSON type: read
// as missing, with a line in the log naming it, and the chain runs to its end.
TEST_F(VentiroTest, FieldsOfTheWrongTypeAreLeftOutAndLogged) {
    const std::vector<std::string> values = {R"("x")", "1", "1.5", "true", "[]", "{}", "null"};
    struct Field {
        const char* method;
        const char* name;
        std::vector<std::string> right; // the values of its own type, skipped
        // "@" is replaced by each wrong-typed value in turn.
        std::string body;               // the reply, "@" where the value goes
        const char* logged;
    };
    const Field fields[] = {
        {"get_history", "data", {"{}"}, R"({"error": 0, "data": @})", "reply's \"data\" is not an object"},
        {"get_history",
         "days",
         {"1"},
         R"({"error": 0, "data": {"days": @, "runs": 2}})",
         "history's \"days\" is not a whole number"},
        {"get_service_info",
         "installed_list",
         {"[]"},
         R"({"installed_list": @})",
         "installed_list is not a list of codes"},
        {"get_service_info",
         "promotion_list",
         {"[]"},
         R"({"promotion_list": @})",
         "promotion_list is not a list of records"},
        {"get_service_info", "days", {"1"}, R"({"days": @})", "reply's \"days\" is not a whole number"},
        {"get_data",
         "error",
         {"1"},
         R"({"error": @, "data": []})",
         "reply's \"error\" is not a whole number"},
        {"get_data", "data", {"[]"}, R"({"error": 0, "data": @})", "reply's \"data\" is not a list"},
        {"get_data",
         "instances",
         {"[]"},
         R"({"error": 0, "data": [{"id": "c1", "runs": 0, "match_runs_exactly": "0", "visibility": "ALWAYS", "instances": @}]})",
         "campaign's \"instances\" is not a list"},
        {"get_data",
         "visibility",
         {R"("x")", "1"},
         R"({"error": 0, "data": [{"id": "c1", "runs": 0, "match_runs_exactly": "0", "visibility": @}]})",
         "record's \"visibility\" is not a text"},
    };
    for (const auto& field : fields) {
        for (const auto& value : values) {
            // Values of the field's own type are skipped; "visibility" skips both the text and the
            // number.
            if (std::find(field.right.begin(), field.right.end(), value) != field.right.end()) {
                continue;
            }
            SCOPED_TRACE(std::string(field.method) + " " + field.name + " " + value);
            std::string body = field.body;
            body.replace(body.find('@'), 1, value);
            // A history is asked for only when no record is stored, so that field's cases remove
            // the record. The others store one so the chain starts at the service info.
            if (std::string(field.method) == "get_history") {
                SecretStore::shared().remove("Ventiro", "APPlaunchParams");
            } else {
                storeLaunch(1, 4);
            }
            server.reply(field.method, {200, body});
            LogCapture log;
            auto client = makeClient();
            start(*client);
            // Clears the special reply, so later fields meet the server's default for this method.
            server.reply(field.method, {});
            EXPECT_TRUE(log.contains(field.logged));
            EXPECT_FALSE(client->chainRunning());
            EXPECT_EQ(AlertView::visibleAlert(), nullptr);
        }
    }
}

TEST_F(VentiroTest, TheStatusBarsNetworkIndicatorSpinsWhileGetDataRuns) {
    storeLaunch(1, 1);
    // Both replies come late, with timeouts of 5 s, so each step can be caught while it runs.
    server.reply("get_service_info", {200, R"({"error": 0})", 0.3});
    server.reply("get_data", {200, dataReply(Json::array()), 0.3});
    auto client = makeClient();
    client->setTimeouts(5, 5);
    client->invokeWithParams({{"vtApplicationCode", "APP"}, {"secretKey", kKey}});
    ASSERT_TRUE(waitForRequest("get_service_info"));
    // The indicator is off during the service-info step and on only while get_data runs.
    EXPECT_FALSE(StatusBar::isNetworkActivityIndicatorVisible());
    ASSERT_TRUE(waitForRequest("get_data"));
    EXPECT_TRUE(StatusBar::isNetworkActivityIndicatorVisible());
    ASSERT_TRUE(runUntil([&] { return !client->chainRunning(); }));
    EXPECT_FALSE(StatusBar::isNetworkActivityIndicatorVisible());

    // A client that goes while get_data runs leaves it still.
    server.reply("get_data", {200, dataReply(Json::array()), 30});
    auto going = makeClient();
    going->setTimeouts(60, 60);
    going->invokeWithParams({{"vtApplicationCode", "APP"}, {"secretKey", kKey}});
    // Two data requests: the first client's and this one's.
    ASSERT_TRUE(runUntil([&] { return server.requestsFor("get_data").size() == 2; }));
    EXPECT_TRUE(StatusBar::isNetworkActivityIndicatorVisible());
    going.reset();
    EXPECT_FALSE(StatusBar::isNetworkActivityIndicatorVisible());
}

TEST_F(VentiroTest, NoServerEndsTheChainWithoutCounting) {
    auto client = makeClient();
    // Port 1 on the loopback address does not answer. The chain ends without storing a launch
    // record, so this run is not counted.
    client->setServerHost("http://127.0.0.1:1");
    start(*client);
    EXPECT_FALSE(client->systemBusy());
    EXPECT_FALSE(client->chainRunning());
    EXPECT_FALSE(stored("APPlaunchParams"));

    // Offline: nothing is sent at all.
    auto offline = makeClient();
    // With the probe saying no network, no request is made at all.
    offline->setNetworkProbe([] { return false; });
    start(*offline);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(VentiroTest, WithNoHostSetNothingIsAsked) {
    // The default settings name no host: not even the network is looked at.
    int probes = 0;
    LogCapture logs;
    auto client = Ventiro::create();
    // Counts calls to the probe. With no host set, neither the start nor the return from the
    // background may ask it.
    client->setNetworkProbe([&probes] {
        ++probes;
        return false;
    });
    EXPECT_TRUE(client->invokeWithParams({{"vtApplicationCode", "APP"}, {"secretKey", kKey}}));
    env.runUntilIdle();
    client->restoreFromBackground();
    env.runUntilIdle();
    EXPECT_EQ(probes, 0);
    EXPECT_FALSE(client->chainRunning());
    // Logged once, although the client was asked to run twice.
    EXPECT_EQ(logs.count("no host is set"), 1u);
    EXPECT_TRUE(server.requests().empty());
}

// What an impression leaves behind rules the next runs: a ONETIME campaign
// is not shown again, and a server that wants days between messages is not
// asked for the next one too soon.
TEST_F(VentiroTest, AnImpressionIsRememberedForTheNextRuns) {
    Json campaigns = alertCampaign();
    // A ONETIME campaign is remembered after its impression, by id and by the app version from the
    // device values.
    campaigns[0]["visibility"] = "ONETIME";
    server.reply("get_data", {200, dataReply(campaigns)});
    storeLaunch(1, 1);
    auto client = makeClient();
    start(*client);
    env.advance(AlertView::kShowDuration);
    auto alert = AlertView::visibleAlert();
    ASSERT_TRUE(alert);
    ASSERT_EQ(server.requestsFor("add_impression").size(), 1u);
    EXPECT_EQ(Json::parse(stored("APPshownList").value_or("null")),
              Json::array({{{"id", "c1"}, {"bundleVersion", "1.0"}}}));
    // The impression time is stored as seconds since the reference date and must be within 1 s of
    // now.
    EXPECT_NEAR(std::strtod(stored("lastImpressionDate").value_or("0").c_str(), nullptr),
                Date::now().timeIntervalSinceReferenceDate(), 1);
    tapButton(alert->buttonAtIndex(0));
    env.advance(AlertView::kDismissDuration);
    env.runUntilIdle();

    // The next run asks for data but shows nothing, because the only campaign was already shown.
    auto next = makeClient();
    start(*next);
    env.advance(AlertView::kShowDuration);
    EXPECT_EQ(server.requestsFor("get_data").size(), 2u);
    EXPECT_EQ(AlertView::visibleAlert(), nullptr);
    EXPECT_EQ(server.requestsFor("add_impression").size(), 1u);

    // The impression was just now and the server wants 3 days between messages, so the third
    // client asks for service info but not for data.
    server.reply("get_service_info", {200, Json{{"days", 3}}.dump()});
    auto soon = makeClient();
    start(*soon);
    EXPECT_EQ(server.requestsFor("get_service_info").size(), 3u);
    EXPECT_EQ(server.requestsFor("get_data").size(), 2u);
}

TEST_F(VentiroTest, AlertReportsAndOpensTheLinkOnlyAfterTheClickIsTaken) {
    storeLaunch(1, 1);
    server.reply("get_data", {200, dataReply(alertCampaign())});
    // The server refuses the click, so the link must not open.
    server.reply("add_click", {500, "{}"});
    auto client = makeClient();
    start(*client);
    env.advance(AlertView::kShowDuration);

    auto alert = AlertView::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Try Inkwell");
    EXPECT_EQ(alert->numberOfButtons(), 2);
    EXPECT_TRUE(client->invoked());
    ASSERT_EQ(server.requestsFor("add_impression").size(), 1u);
    EXPECT_EQ(server.requestsFor("add_impression")[0].body["compaignID"], "c1");
    EXPECT_EQ(server.requestsFor("add_impression")[0].body["instanceID"], "i1");
    // The shown campaign goes into the recent list.
    EXPECT_EQ(client->recentList().size(), 1u);

    // While the alert is up a return from the background asks nothing.
    const auto asked = server.requests().size();
    client->restoreFromBackground();
    env.runUntilIdle();
    EXPECT_EQ(server.requests().size(), asked);

    // Button 1 is the action button. Its click is reported as a store promotion with the
    // campaign's app key.
    tapButton(alert->buttonAtIndex(1));
    env.advance(AlertView::kDismissDuration);
    env.runUntilIdle();
    const auto clicks = server.requestsFor("add_click");
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].body["storePromotion"], true);
    EXPECT_EQ(clicks[0].body["promotion_app_sdk_key"], "NEWAPP");
    EXPECT_TRUE(opener->opened.empty()) << "the click was refused";
    // The refused click leaves one promotion in the promoting list.
    EXPECT_EQ(client->promotingList().size(), 1u);

    // Next run: the server takes the click and the link opens.
    server.reply("add_click", {200, "{}"});
    storeLaunch(1, 1);
    // On this run the click is accepted and the link opens. Afterwards the client no longer counts
    // as invoked.
    auto again = makeClient();
    start(*again);
    env.advance(AlertView::kShowDuration);
    ASSERT_TRUE(AlertView::visibleAlert());
    tapButton(AlertView::visibleAlert()->buttonAtIndex(1));
    env.advance(AlertView::kDismissDuration);
    env.runUntilIdle();
    EXPECT_EQ(opener->opened, (std::vector<std::string>{"https://example.com/inkwell"}));
    EXPECT_FALSE(again->invoked());
}

TEST_F(VentiroTest, AStoreLinkOpensWhenItsHandlerIsKnownWhicheverAnswerComesFirst) {
    struct Case {
        const char* name;
        bool handler;
        // The handler's answer comes this many seconds after the check; 0 means it comes at once.
        double handlerAnswerDelay; // against the click's answer, at once
        bool opens;
    };
    const Case cases[] = {
        {"the handler is known after the click", true, 3, true},
        {"the handler is known before the click", true, 0, true},
        {"no handler", false, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json campaign = alertCampaign();
        campaign[0]["instances"][0]["campaign_right_button_url"] = "itms-apps://store/id12";
        server.reply("get_data", {200, dataReply(campaign)});
        // When the handler answers at once, the click's answer is held back 0.5 s, so the handler
        // is known first. Otherwise the click is answered at once and the handler 3 s later.
        server.reply("add_click", {200, "{}", c.handlerAnswerDelay > 0 ? 0.0 : 0.5});
        opener->opened.clear();
        opener->schemes = c.handler ? std::set<std::string>{"itms-apps"} : std::set<std::string>{};
        opener->answerDelay = c.handlerAnswerDelay;
        storeLaunch(1, 1);
        auto client = makeClient();
        start(*client);
        env.advance(AlertView::kShowDuration);
        ASSERT_TRUE(AlertView::visibleAlert());
        tapButton(AlertView::visibleAlert()->buttonAtIndex(1));
        env.advance(AlertView::kDismissDuration);
        // The click's answer comes over the network in real time, so it is waited for before the
        // fake clock moves on.
        ASSERT_TRUE(runUntil([&] { return client->clickAnswered(); }));
        if (c.handlerAnswerDelay > 0) {
            EXPECT_TRUE(opener->opened.empty()) << "the handler is not known yet";
            env.advance(c.handlerAnswerDelay);
        }
        EXPECT_EQ(opener->opened,
                  c.opens ? std::vector<std::string>{"itms-apps://store/id12"} : std::vector<std::string>{});
    }
    opener->answerDelay = 0;
}

TEST_F(VentiroTest, MessagesWaitUntilTheScreensAreIn) {
    // Without a root view controller there are no screens yet, so the message must wait.
    window->setRootViewController(nullptr);
    storeLaunch(1, 1);
    server.reply("get_data", {200, dataReply(alertCampaign())});
    auto client = makeClient();
    start(*client);
    env.advance(2);
    EXPECT_EQ(AlertView::visibleAlert(), nullptr);
    // The client counts as invoked, but no impression is reported until the alert is actually
    // shown.
    EXPECT_TRUE(client->invoked());
    EXPECT_TRUE(server.requestsFor("add_impression").empty());

    window->setRootViewController(screens);
    // After the screens appear, one screens-wait interval is enough for the alert to show and its
    // impression to go out.
    env.advance(Ventiro::kScreensWait);
    env.runUntilIdle();
    EXPECT_TRUE(AlertView::visibleAlert());
    EXPECT_EQ(server.requestsFor("add_impression").size(), 1u);
}

TEST_F(VentiroTest, AMessageWaitingForTheScreensGoesWithItsClient) {
    window->setRootViewController(nullptr);
    storeLaunch(1, 1);
    server.reply("get_data", {200, dataReply(alertCampaign())});
    auto client = makeClient();
    start(*client);
    ASSERT_TRUE(client->invoked());
    // Dropping the client before the screens appear must also drop its waiting message: no alert
    // and no impression afterwards.
    client.reset();

    window->setRootViewController(screens);
    env.advance(Ventiro::kScreensWait);
    env.runUntilIdle();
    EXPECT_EQ(AlertView::visibleAlert(), nullptr);
    EXPECT_TRUE(server.requestsFor("add_impression").empty());
}

TEST_F(VentiroTest, AlertWithoutPromotionHasOnlyItsCloseButton) {
    storeLaunch(1, 1);
    // A promotion id of "-1" gives the alert no action button.
    server.reply("get_data", {200, dataReply(alertCampaign("-1"))});
    auto client = makeClient();
    start(*client);
    env.advance(AlertView::kShowDuration);
    auto alert = AlertView::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->numberOfButtons(), 1);
    tapButton(alert->buttonAtIndex(0));
    env.advance(AlertView::kDismissDuration);
    env.runUntilIdle();
    // Closing the alert frees the client and reports no click.
    EXPECT_FALSE(client->invoked());
    EXPECT_TRUE(server.requestsFor("add_click").empty());
}

TEST_F(VentiroTest, OnlyOneChainRunsAtATime) {
    storeLaunch(1, 1);
    server.reply("get_data", {200, dataReply(Json::array()), 0.5});
    auto client = makeClient();
    client->setTimeouts(5, 5);
    client->invokeWithParams({{"vtApplicationCode", "APP"}, {"secretKey", kKey}});
    // Until get_data is on its way, only the chain's own steps run.
    ASSERT_TRUE(waitForRequest("get_data"));
    EXPECT_TRUE(client->chainRunning());
    client->restoreFromBackground();
    env.runUntilIdle();
    EXPECT_EQ(server.requestsFor("get_service_info").size(), 1u);
    EXPECT_EQ(server.requestsFor("get_data").size(), 1u);

    // Once the first chain has ended, a return from the background starts a new one, with a second
    // data request.
    client->restoreFromBackground();
    env.runUntilIdle();
    EXPECT_EQ(server.requestsFor("get_data").size(), 2u);
}

TEST(CampaignLinkTest, OnlyWebAndStoreLinksOpen) {
    RecordingUrlOpener opener;
    // The opener knows a handler only for "itms-apps", so "itms" is refused even though it looks
    // like a store link.
    opener.schemes = {"itms-apps"};
    struct Case {
        const char* url;
        bool opens;
    };
    const Case cases[] = {
        {"https://example.com/app", true},
        {"http://example.com", true},
        {"HTTPS://example.com", true},
        {"itms-apps://itunes/id1", true},
        {"itms://itunes/id1", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"data:text/html,x", false},
        {"smb://host/share", false},
        {"relative/path", false},
        {"", false},
        {"https:evil", false},
    };
    opener.answerDelay = 1; // a store link's handler is known only later
    testing_support::TestEnvironment env;
    for (const auto& c : cases) {
        std::optional<bool> answer;
        // The answer comes through the callback and stays empty until it arrives, so a missing
        // answer also fails the check.
        campaignLinkMayOpen(c.url, opener, [&answer](bool mayOpen) { answer = mayOpen; });
        env.advance(1);
        EXPECT_EQ(answer, std::optional<bool>(c.opens)) << c.url;
    }
}

namespace {

// One banner campaign whose instance gets the picture records merged in from `instanceExtras`,
// such as a PORTRAIT or LANDSCAPE entry.
Json bannerCampaign(const Json& instanceExtras) {
    Json instance = {
        {"id", "b1"}, {"type", "STANDART"}, {"campaign_right_button_url", "https://example.com/b"}};
    instance.update(instanceExtras);
    return Json::array({{{"id", "c9"},
                         {"match_runs_exactly", "0"},
                         {"visibility", "ALWAYS"},
                         {"instances", Json::array({instance})}}});
}

} // namespace

TEST_F(VentiroTest, BannerPicturesAreCheckedAndTriedThreeTimes) {
    const std::string picture = pngOf(300, 200);
    struct Case {
        // How many fetches of the picture the server fails before it serves the picture.
        int failFirst;
        bool shown;
        int fetches;
    };
    // A picture is tried at most three times: two failures still show it on the third fetch, and
    // three failures show nothing.
    for (const Case c : {Case{0, true, 1}, Case{2, true, 3}, Case{3, false, 3}}) {
        SCOPED_TRACE(c.failFirst);
        const std::string name = "p" + std::to_string(c.failFirst) + ".png";
        server.setImage(name, picture, c.failFirst);
        server.reply(
            "get_data",
            {200, dataReply(bannerCampaign(
                      {{"PORTRAIT", {{"image_url", server.imageUrl(name)}, {"crc16", crcOf(picture)}}}}))});
        const auto impressions = server.requestsFor("add_impression").size();
        storeLaunch(1, 1);
        auto client = makeClient();
        start(*client);
        EXPECT_EQ(server.imageFetches(name), c.fetches);
        EXPECT_EQ(bool(window->viewWithTag(CampaignBanner::kBoxTag)), c.shown);
        EXPECT_EQ(bool(window->viewWithTag(CampaignBanner::kDimTag)), c.shown);
        EXPECT_EQ(server.requestsFor("add_impression").size() - impressions, c.shown ? 1u : 0u);
        if (c.shown) {
            auto box = window->viewWithTag(CampaignBanner::kBoxTag);
            // A 300 by 200 picture gives a 341 by 241 box, centred in the 768 by 1024 window.
            EXPECT_EQ(box->bounds().size, (Size{341, 241}));
            EXPECT_EQ(box->center(), (Point{384, 512}));
            // Closes the banner, so the next case starts without one.
            client->bannerCancelButtonAction();
        }
    }
}

TEST_F(VentiroTest, APictureIsTakenOnlyWithTheChecksumTheServerSends) {
    // A 2 x 2 red PNG; the server sends its CRC-16/CCITT-FALSE (begun at 0xFFFF).
    static const char kPicture[] =
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00"
        "\x02\x08\x02\x00\x00\x00\xfd\xd4\x9a\x73\x00\x00\x00\x10\x49\x44\x41\x54\x78\xda\x63\xf8\xcf"
        "\xc0\x00\x44\x0c\x10\x0a\x00\x1f\xee\x03\xfd\x63\x5e\xbb\x5b\x00\x00\x00\x00\x49\x45\x4e\x44"
        "\xae\x42\x60\x82";
    // The length is given explicitly because the bytes hold zeros; the minus one drops the
    // literal's closing zero.
    server.setImage("red.png", std::string(kPicture, sizeof kPicture - 1));
    struct Case {
        const char* what;
        int crc;
        bool shown;
    };
    const Case cases[] = {
        {"the server's checksum", 0xCF13, true},
        {"the same sum begun at 0", 0x8197, false},
        {"one bit off", 0xCF12, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.reply(
            "get_data",
            {200, dataReply(bannerCampaign(
                      {{"PORTRAIT", {{"image_url", server.imageUrl("red.png")}, {"crc16", c.crc}}}}))});
        storeLaunch(1, 1);
        auto client = makeClient();
        start(*client);
        EXPECT_EQ(bool(window->viewWithTag(CampaignBanner::kBoxTag)), c.shown);
        client->bannerCancelButtonAction();
    }
}

namespace {

// A later run whose message is a banner with a landscape picture only.
struct VentiroBannerTest : VentiroTest {
    // Serves a landscape-only picture with its right checksum, then runs a later run's chain until
    // the banner is up.
    std::shared_ptr<Ventiro> startWithLandscapeBanner() {
        const std::string picture = pngOf(400, 300);
        server.setImage("land.png", picture);
        server.reply("get_data", {200, dataReply(bannerCampaign({{"LANDSCAPE",
                                                                  {{"image_url", server.imageUrl("land.png")},
                                                                   {"crc16", crcOf(picture)}}}}))});
        storeLaunch(1, 1);
        auto client = makeClient();
        start(*client);
        return client;
    }
};

} // namespace

TEST_F(VentiroBannerTest, BannerTurnsWithTheDeviceAndCloses) {
    auto client = startWithLandscapeBanner();
    auto box = window->viewWithTag(CampaignBanner::kBoxTag);
    ASSERT_TRUE(box);
    // Portrait with only a landscape picture: turned by pi.
    EXPECT_EQ(box->transform(), AffineTransform::rotation(M_PI));
    // LandscapeLeft draws the box unturned, LandscapeRight turns it by pi, and FaceUp makes the
    // client report orientation 3.
    Device::currentDevice().setOrientation(DeviceOrientation::LandscapeLeft);
    EXPECT_EQ(box->transform(), AffineTransform::rotation(0));
    Device::currentDevice().setOrientation(DeviceOrientation::FaceUp);
    EXPECT_EQ(client->currentOrientation(), 3);
    Device::currentDevice().setOrientation(DeviceOrientation::LandscapeRight);
    EXPECT_EQ(box->transform(), AffineTransform::rotation(M_PI));
    Device::currentDevice().setOrientation(DeviceOrientation::Portrait);

    // The picture's action reports a click; the link opens once it is taken.
    auto action = box->subviews()[2];
    tapButton(action);
    env.runUntilIdle();
    EXPECT_EQ(server.requestsFor("add_click").size(), 1u);
    EXPECT_EQ(opener->opened, (std::vector<std::string>{"https://example.com/b"}));
    // After the click is taken, the box and the dim view are removed and the client no longer
    // counts as invoked.
    EXPECT_FALSE(window->viewWithTag(CampaignBanner::kBoxTag));
    EXPECT_FALSE(window->viewWithTag(CampaignBanner::kDimTag));
    EXPECT_FALSE(client->invoked());
}

TEST(VentiroWithoutWindowTest, AMessageWithNowhereToShowLeavesTheClientFreeForTheNextChain) {
    TestEnvironment env;
    PromotionServer server{kKey};
    // No window exists at all, so the message has nowhere to show.
    ASSERT_EQ(Window::keyOrLastWindow(), nullptr);
    storeLaunch(1, 1);
    server.reply("get_data", {200, dataReply(alertCampaign())});
    auto client = clientOf(server);
    client->invokeWithParams({{"vtApplicationCode", "APP"}, {"secretKey", kKey}});
    env.runUntilIdle();
    EXPECT_EQ(server.requestsFor("get_data").size(), 1u);
    // The data was fetched, but nothing was shown and no impression was reported, so the client is
    // not held as invoked.
    EXPECT_FALSE(client->invoked());
    EXPECT_TRUE(server.requestsFor("add_impression").empty());

    // The return from the background runs the chain again.
    client->restoreFromBackground();
    env.runUntilIdle();
    EXPECT_EQ(server.requestsFor("get_data").size(), 2u);
}

TEST_F(VentiroBannerTest, WithoutAKeyWindowTheBannerShowsOnTheLastWindow) {
    {
        // This window becomes key and is destroyed at the end of the block, which leaves no key
        // window.
        auto other = Window::create(Rect(0, 0, 768, 1024));
        other->makeKeyAndVisible();
    } // the key window is gone; the fixture's window is the last one left
    ASSERT_EQ(Window::keyWindow(), nullptr);
    // The banner goes on the fixture's window, the last one left; the client counts as invoked and
    // reports one impression.
    auto client = startWithLandscapeBanner();
    EXPECT_TRUE(window->viewWithTag(CampaignBanner::kBoxTag));
    EXPECT_TRUE(client->invoked());
    EXPECT_EQ(server.requestsFor("add_impression").size(), 1u);
}

TEST_F(VentiroTest, BannerWithoutPicturesShowsNothing) {
    server.reply("get_data", {200, dataReply(bannerCampaign(Json::object()))});
    storeLaunch(1, 1);
    auto client = makeClient();
    start(*client);
    // A banner with no picture records shows no dim view, reports no impression, and leaves the
    // client free. The run is still counted.
    EXPECT_FALSE(window->viewWithTag(CampaignBanner::kDimTag));
    EXPECT_TRUE(server.requestsFor("add_impression").empty());
    EXPECT_FALSE(client->invoked());
    EXPECT_EQ(storedRuns(), 2);
}

// Requests run on the client's few workers, not on a thread each, and only
// so many wait for them: a report past that is not sent, and says so.
TEST_F(VentiroTest, ReportsRunAFewAtATimeAndOnlySoManyWait) {
    storeLaunch(1, 1);
    server.reply("get_data", {200, dataReply(Json::array())});
    server.reply("add_impression", {200, R"({"error": 0})", 0.1});
    auto client = makeClient();
    start(*client);
    LogCapture log;
    // The impressions run on a fixed set of workers: the running requests plus those allowed to
    // wait.
    const std::size_t taken = Ventiro::kConcurrentRequests + Ventiro::kMaxWaitingRequests;
    std::vector<bool> sent;
    // The first `taken` sends are accepted and return true. The last two return false and each
    // logs that it was not sent.
    for (std::size_t i = 0; i < taken + 2; ++i) {
        sent.push_back(client->sendImpressionForCompaign("c" + std::to_string(i), "i1"));
    }
    std::vector<bool> expected(taken, true);
    expected.resize(taken + 2, false);
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(log.count("too many requests are waiting; add_impression is not sent"), 2u);
    env.runUntilIdle();
    EXPECT_EQ(server.requestsFor("add_impression").size(), taken);
    // Since each reply is late, the most replies stalled at once equals the number of workers.
    EXPECT_EQ(server.mostStalledAtOnce(), int(Ventiro::kConcurrentRequests));
}

TEST_F(VentiroTest, AClientThatGoesStopsItsRequests) {
    // History answers only after 30 s, and the timeouts are 60 s, so the request is still running
    // when the client is dropped.
    server.reply("get_history", {200, R"({"error": 0})", 30});
    auto client = makeClient();
    client->setTimeouts(60, 60);
    client->invokeWithParams({{"vtApplicationCode", "APP"}, {"secretKey", kKey}});
    ASSERT_TRUE(waitForRequest("get_history"));
    const auto start = std::chrono::steady_clock::now();
    // Dropping the client must stop its running request, so the loop returns long before the
    // server's reply.
    client.reset();
    env.runUntilIdle();
    // Not held for the server's 30 s: the process could end at once.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 10);
}
