// The badge client against a loopback badge server, on the mock clock: the
// appearance delays, the saved keys, the replies that change nothing and
// the badge on registered buttons.

#include "promotion/badge/ZorletMore.h"

#include "platform/foundation/Log.h"
#include "promotion/badge/ZorletParser.h"

#include "platform/foundation/DateEnvironment.h"
#include "platform/foundation/MockClock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/security/SecretStore.h"
#include "platform/security/SecretStoreQueue.h"
#include "platform/ui/ApplicationEvents.h"
#include "platform/ui/Button.h"
#include "promotion/BundleInfo.h"
#include "promotion/badge/ZorletBadge.h"
#include "promotion/badge/ZorletRequestResponse.h"
#include "promotion/badge/ZorletState.h"
#include "tests/promotion/PromotionServer.h"
#include "tests/support/StallingSecretBackend.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace platform;
using namespace scribora;
using promotion_test::PromotionServer;
using promotion_test::Reply;
using testing_support::StallingSecretBackend;
using testing_support::TestEnvironment;

namespace {

// Seconds in a day, since the tests move the mock clock and shift start times in seconds; for
// example 2 * kDay - 10 stops ten seconds short of two days.
constexpr double kDay = 86400;
// A reply that announces version 5 to every device and country, with "show" as a boolean. The
// version 6 reply below gives "show" as the number 1. The parser test accepts both 1 and true for
// "show".
const char* kVersion5 = R"({"show": true, "version": 5, "params": {"device": "all", "country": "all"}})";
const char* kVersion6 = R"({"show": 1, "version": 6, "params": {"device": "all", "country": "all"}})";

// The reply with blanks after it, `size` bytes in all.
std::string paddedTo(const std::string& reply, std::size_t size) {
    // Precondition: size must be at least reply.size(), because the count passed to std::string is
    // unsigned. The trailing blanks leave the JSON readable, so only the byte count can stop such
    // a reply.
    return reply + std::string(size - reply.size(), ' ');
}

// Each test gets its own environment, loopback server and 64 x 30 custom button, and a counter of
// state-change notifications that starts at zero.
struct ZorletMoreTest : ::testing::Test {
    TestEnvironment env;
    PromotionServer server;
    std::shared_ptr<Button> more = View::create<Button>(ButtonType::Custom, Rect(0, 0, 64, 30));
    // Raised by every kChangeStateNotification. RepliesThatChangeNothing sets it back to 0 before
    // each case and expects it to stay there.
    int changes = 0;
    ObserverToken counting = NotificationCenter::defaultCenter().addObserverForName(
        ZorletState::kChangeStateNotification, [this](const Notification&) { ++changes; });

    // Points the client at the loopback server with a one-second request time-out, so the reply
    // stalled for 5 below counts as lost. It also sets the badge offset and registers the shared
    // button. With offset (-4, -2), a 27-wide badge on the 64-wide button lands at x = 64 - 27 + 4
    // = 41, so it sticks out 4 points to the right and 2 points above.
    std::shared_ptr<ZorletMore> makeClient() {
        auto client = ZorletMore::create();
        client->setServerHost(server.baseUrl());
        client->setRequestTimeout(1);
        client->changeCGPointShowForBadge(Point{-4, -2});
        client->addButtonToZorlet(more);
        // Draining here means every test starts with the stored state already loaded, unless the
        // test builds its client itself.
        env.runUntilIdle(); // the stored state is read on the secret store's queue
        return client;
    }
    // The server is asked again 2 s after a return to the foreground.
    void returnToForeground() {
        NotificationCenter::defaultCenter().postNotificationName(kApplicationWillEnterForegroundNotification);
        env.advance(ZorletMore::kRetryDelay);
        env.runUntilIdle();
    }
    // The badge exists only as a subview of the button carrying ZorletBadge::kTag.
    bool badgeShown() const { return bool(more->viewWithTag(ZorletBadge::kTag)); }
    std::optional<std::string> stored(const std::string& key) {
        // Stored values are read under the service "qov.brovia." plus the bundle identifier. An
        // absent key gives an empty optional, which is what EXPECT_FALSE(stored("show")) relies
        // on.
        EXPECT_TRUE(SecretStoreQueue::shared().waitUntilIdle(5)); // writes go through the queue
        return SecretStore::shared().read("qov.brovia." + bundle_info::bundleIdentifier(), key);
    }
};

} // namespace

// The stalling backend is given the main thread's id, so it can count calls made on that thread.
// It holds every read until release() is called.
TEST_F(ZorletMoreTest, AKeyringThatDoesNotAnswerNeverHoldsTheMainThread) {
    auto owned = std::make_unique<StallingSecretBackend>(std::this_thread::get_id());
    auto* keyring = owned.get();
    SecretStore::useBackendForTests(std::move(owned));
    auto client = ZorletMore::create();
    client->addButtonToZorlet(more);
    // Once waitForACall returns, the client's read has reached the backend. So a mainThreadCalls
    // of 0 shows the read was made from another thread.
    ASSERT_TRUE(keyring->waitForACall()) << "the stored state is read off the main thread";
    EXPECT_EQ(keyring->mainThreadCalls, 0);
    EXPECT_FALSE(client->state()->isLoaded());

    // A reply before the state has come waits for it; past the time-out the
    // badge gives up for the run and stores nothing.
    nlohmann::json reply = nlohmann::json::parse(kVersion5);
    // The state has not loaded yet, so this reply is held back instead of being applied.
    client->state()->updateState(reply);
    client->viewPageMore();
    auto clock = std::dynamic_pointer_cast<MockClock>(env.loop().clock());
    // Moving the clock to one second past kLoadTimeout and running what is now due makes the load
    // time-out fire while the read is still stalled.
    clock->set(clock->now() + ZorletState::kLoadTimeout + 1);
    env.loop().runDue();
    EXPECT_FALSE(client->state()->isLoaded());
    EXPECT_FALSE(badgeShown());

    // The late answer is dropped, and nothing was written.
    keyring->release();
    ASSERT_TRUE(SecretStoreQueue::shared().waitUntilIdle(5));
    env.runUntilIdle();
    EXPECT_FALSE(client->state()->isLoaded());
    // A reply after the give-up must also leave things alone: no write reaches the keyring and no
    // badge appears.
    client->state()->updateState(reply);
    env.runUntilIdle();
    EXPECT_EQ(keyring->writes, 0);
    EXPECT_EQ(keyring->mainThreadCalls, 0);
    EXPECT_FALSE(badgeShown());
}

// The early reply is held. The version stays -1 until draining delivers the stored state, and then
// the reply is applied and "show" is saved as "1".
TEST_F(ZorletMoreTest, AReplyBeforeTheStoredStateIsReadWaitsForIt) {
    auto client = ZorletMore::create();
    EXPECT_FALSE(client->state()->isLoaded());
    client->state()->updateState(nlohmann::json::parse(kVersion5));
    EXPECT_EQ(client->state()->p_stateAdVersion, -1);
    env.runUntilIdle();
    EXPECT_TRUE(client->state()->isLoaded());
    EXPECT_EQ(client->state()->p_stateAdVersion, 5);
    EXPECT_EQ(stored("show"), "1");
}

TEST_F(ZorletMoreTest, BadgeWaitsTwoDaysThenFourAndOpenedVersionsStayQuiet) {
    server.badgeReply({200, kVersion5});
    auto client = makeClient();
    // The first activation records version 5 and saves the badge-view key as "0". It shows no
    // badge, because the first start only begins the two-day wait.
    client->activateWithAppID("scribora");
    env.runUntilIdle();
    EXPECT_FALSE(badgeShown()) << "the first start begins the delay";
    EXPECT_EQ(client->state()->p_stateAdVersion, 5);
    EXPECT_EQ(stored("show"), "1");
    EXPECT_EQ(stored("ZQ_CURRENT_KEY_VIEW_BADGE"), "0");

    // 2 days - 10 s, plus the 2 s retry inside returnToForeground, gives 2 days - 8 s, still short
    // of the wait.
    env.advance(2 * kDay - 10);
    returnToForeground();
    EXPECT_FALSE(badgeShown());

    // Now 12 s past two days.
    env.advance(20);
    // The stored state alone brings it 1.5 s after the return.
    NotificationCenter::defaultCenter().postNotificationName(kApplicationWillEnterForegroundNotification);
    // One tenth of a second before kForegroundCheckDelay the badge is still hidden. At the delay
    // itself it appears from the stored state alone, with no request needed.
    env.advance(ZorletState::kForegroundCheckDelay - 0.1);
    EXPECT_FALSE(badgeShown());
    env.advance(0.1);
    EXPECT_TRUE(badgeShown());
    // x = 64 - 23 = 41: the button width less the badge width plus the 4-point overhang.
    EXPECT_EQ(more->viewWithTag(ZorletBadge::kTag)->frame(), Rect(64 - 23, -2, 27, 28));
    EXPECT_EQ(stored("ZQ_CURRENT_KEY_VIEW_BADGE"), "1");
    EXPECT_EQ(stored("SAVE_KEY_UD_STATE_FIRST_DELLAY"), "1");
    env.runUntilIdle();

    // Opening the page hides the badge and saves the view key as "0". The restart below shows that
    // version 5 was also recorded as opened.
    client->viewPageMore();
    EXPECT_FALSE(badgeShown());
    EXPECT_EQ(stored("ZQ_CURRENT_KEY_VIEW_BADGE"), "0");

    // A new start reads what was saved: version 5 was opened.
    client.reset();
    // The new client loads what the old one saved: version 5 is in the opened set and the first
    // delay is over.
    auto restarted = makeClient();
    EXPECT_EQ(restarted->state()->p_dictClickMoreGlobal.count("5"), 1u);
    EXPECT_EQ(restarted->state()->p_stateAdVersion, 5);
    EXPECT_TRUE(restarted->state()->b_stateFirstDellay);
    // Five days later the server still offers version 5, and an opened version shows nothing.
    env.advance(5 * kDay);
    restarted->activateWithAppID("scribora");
    env.runUntilIdle();
    EXPECT_FALSE(badgeShown());

    // Version 6 comes 4 days after the last appearance, not before.
    server.badgeReply({200, kVersion6});
    // The start time is set to 4 days minus 10 s ago. The first activation falls 10 s short of the
    // four-day wait; after 20 s more it is 10 s past, and the badge shows.
    restarted->state()->m_timeIntervalBeginWork = timeIntervalSince1970Now() - 4 * kDay + 10;
    restarted->activateWithAppID("scribora");
    env.runUntilIdle();
    EXPECT_FALSE(badgeShown());
    env.advance(20);
    restarted->activateWithAppID("scribora");
    env.runUntilIdle();
    EXPECT_TRUE(badgeShown());
}

TEST_F(ZorletMoreTest, RepliesThatChangeNothing) {
    // Every case must leave the state untouched: no notification, version -1 and no "show" key.
    // The rejected inputs are a text "show", a missing version, versions that are finite but too
    // large for a 64-bit integer (1e300, -1e300 and 2^63), numbers that overflow to infinity
    // (1e999), bodies that are not JSON or are empty, statuses other than 200, a stalled reply,
    // and replies one byte over kMaxReplyBytes.
    const Reply cases[] = {
        {200, R"({"show": "1", "version": 5})"},
        {200, R"({"show": 1})"},
        // Numbers that are no version: not finite, or too large for one.
        {200, R"({"show": 1, "version": 1e300})"},
        {200, R"({"show": 1, "version": -1e300})"},
        {200, R"({"show": 1, "version": 1e999})"},
        {200, R"({"show": 1, "version": 9223372036854775808})"},
        {200, R"({"show": 1e999, "version": 5})"},
        {200, "not json"},
        {200, ""},
        {404, kVersion5},
        {201, kVersion5},
        {200, kVersion5, 5}, // stalls past the time-out
        {200, std::string(ZorletRequestResponse::kMaxReplyBytes + 1, ' ')},
        // A reply that would announce, one byte past the cap.
        {200, paddedTo(kVersion5, ZorletRequestResponse::kMaxReplyBytes + 1)},
        // Nested past the readers' bound, well under the size limit: copied
        // or written out, it would overflow the stack.
        {200,
         R"({"x": )" + std::string(100000, '[') + std::string(100000, ']') + R"(, "show": 1, "version": 5})"},
    };
    auto client = makeClient();
    // One client serves all the cases. Since nothing may be stored in any case, a case that did
    // store would also fail the "show" check of every later case.
    for (const auto& reply : cases) {
        // Only the first 40 characters go into the trace, which keeps the padded and nested bodies
        // readable.
        SCOPED_TRACE(reply.body.substr(0, 40));
        server.badgeReply(reply);
        changes = 0;
        client->activateWithAppID("scribora");
        env.runUntilIdle();
        EXPECT_EQ(changes, 0);
        EXPECT_EQ(client->state()->p_stateAdVersion, -1);
        EXPECT_FALSE(stored("show"));
    }
}

// Each field of the reply given a value of every other JSON type: "show" and
// "version" make no announcement, the params' texts are left out; each logged.
TEST(ZorletParserTest, FieldsOfTheWrongTypeAreLeftOutAndLogged) {
    // One value of each JSON type. "1" appears both as a number and as a text, so a parser that
    // turns texts into numbers is caught.
    const std::vector<std::string> values = {R"("x")", R"("1")", "1", "true", "[]", "{}", "null"};
    struct Field {
        const char* name;
        std::vector<std::string> right;
        std::string reply; // "@" where the value goes
        // A wrong "show" or "version" drops the whole announcement. A wrong "params", "device" or
        // "country" keeps the announcement and leaves out only that text.
        bool announces;    // with a value of the wrong type
        const char* logged;
    };
    const Field fields[] = {
        {"show",
         {"1", "true"},
         R"({"show": @, "version": 5})",
         false,
         "reply's \"show\" is not a finite number"},
        {"version",
         {"1", "true"},
         R"({"show": 1, "version": @})",
         false,
         "reply's \"version\" is not a finite number"},
        {"params",
         {"{}"},
         R"({"show": 1, "version": 5, "params": @})",
         true,
         "reply's \"params\" is not an object"},
        {"device",
         {R"("x")", R"("1")"},
         R"({"show": 1, "version": 5, "params": {"device": @, "country": "all"}})",
         true,
         "params' \"device\" is not a text"},
        {"country",
         {R"("x")", R"("1")"},
         R"({"show": 1, "version": 5, "params": {"device": "all", "country": @}})",
         true,
         "params' \"country\" is not a text"},
    };
    for (const auto& field : fields) {
        for (const auto& value : values) {
            // Right-typed values are skipped. For "show", 1 and true are right, so five of the
            // seven values are tried.
            if (std::find(field.right.begin(), field.right.end(), value) != field.right.end()) {
                continue;
            }
            SCOPED_TRACE(std::string(field.name) + " " + value);
            std::string text = field.reply;
            // The single '@' in the template is replaced by the value, for example {"show": [],
            // "version": 5}.
            text.replace(text.find('@'), 1, value);
            LogCapture log;
            const auto reply =
                ZorletParser::getStateFromServerData(std::vector<std::uint8_t>(text.begin(), text.end()));
            // Every variant is valid JSON, so parsing succeeds and only announcement() decides.
            ASSERT_TRUE(reply);
            const auto announcement = ZorletParser::announcement(*reply);
            EXPECT_EQ(announcement.has_value(), field.announces);
            if (announcement) {
                EXPECT_EQ(announcement->version, 5);
                const std::string name = field.name;
                // The device is left out when the device itself is wrong or when "params" is not
                // an object. A wrong "country" leaves the device as "all".
                const bool deviceLeftOut = name == "device" || name == "params";
                EXPECT_EQ(announcement->device,
                          deviceLeftOut ? std::nullopt : std::optional<std::string>("all"));
            }
            EXPECT_TRUE(log.contains(field.logged));
        }
    }
}

// Exactly kMaxReplyBytes is accepted. The case one byte longer in RepliesThatChangeNothing is
// rejected, so together they pin the cap.
TEST_F(ZorletMoreTest, AReplyUpToItsCapIsRead) {
    server.badgeReply({200, paddedTo(kVersion5, ZorletRequestResponse::kMaxReplyBytes)});
    auto client = makeClient();
    client->activateWithAppID("scribora");
    env.runUntilIdle();
    EXPECT_EQ(client->state()->p_stateAdVersion, 5);
}

// The cases imply that the test device matches "ipad" and not "iphone". The country comes from the
// locale's region: "fr_FR" matches "FR" but not "DE", and "en", which has no region, matches only
// "all".
TEST_F(ZorletMoreTest, DeviceAndCountryDecide) {
    struct Case {
        const char* params;
        const char* locale;
        bool shows;
    };
    const Case cases[] = {
        {R"({"device": "iphone", "country": "all"})", "en_US", false},
        {R"({"device": "ipad", "country": "DE"})", "fr_FR", false},
        {R"({"device": "ipad", "country": "FR"})", "fr_FR", true},
        {R"({"device": "all", "country": "US"})", "en", false},
        {R"({"device": "all", "country": "all"})", "en", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params + std::string(" ") + c.locale);
        DateEnvironment::setLocale(c.locale);
        auto client = makeClient();
        // The client started three days ago and the first delay is over, so only device and
        // country decide.
        client->state()->m_timeIntervalBeginWork = timeIntervalSince1970Now() - 3 * kDay;
        client->state()->b_stateFirstDellay = false;
        server.badgeReply({200, std::string(R"({"show": 1, "version": 9, "params": )") + c.params + "}"});
        client->activateWithAppID("scribora");
        env.runUntilIdle();
        EXPECT_EQ(badgeShown(), c.shows);
        // Opening the page and removing "saved_settings" keep this case's saved state from
        // reaching the next case's client.
        client->viewPageMore();
        env.runUntilIdle();
        SecretStore::shared().remove("qov.brovia." + bundle_info::bundleIdentifier(), "saved_settings");
    }
    // The locale is restored so later tests run under en_US again.
    DateEnvironment::setLocale("en_US");
}

TEST_F(ZorletMoreTest, ButtonsGetOneBadgeAndDeadOnesAreDropped) {
    server.badgeReply({200, kVersion5});
    auto client = makeClient();
    client->state()->m_timeIntervalBeginWork = timeIntervalSince1970Now() - 3 * kDay;
    // The app id holds a space, '&' and '='. In the request target they are escaped as %20, %26
    // and %3D, and the server decodes them back to the original text.
    client->activateWithAppID("a b&c=d");
    env.runUntilIdle();
    ASSERT_EQ(server.requestsFor("badge").size(), 1u);
    EXPECT_EQ(server.requestsFor("badge")[0].appParameter, "a b&c=d");
    EXPECT_NE(server.requestsFor("badge")[0].target.find("app=a%20b%26c%3Dd"), std::string::npos);
    ASSERT_TRUE(badgeShown());

    // A later button gets the badge at once; a second registration adds none.
    auto second = View::create<Button>(ButtonType::Custom, Rect(0, 0, 100, 30));
    // Registering the same button twice must still give one badge. Subviews are counted by tag,
    // because viewWithTag would find only one either way.
    client->addButtonToZorlet(second);
    client->addButtonToZorlet(second);
    int badges = 0;
    for (const auto& view : second->subviews()) {
        badges += view->tag() == ZorletBadge::kTag;
    }
    EXPECT_EQ(badges, 1);
    // x = 100 - 23 = 77 for the 100-wide button.
    EXPECT_EQ(second->viewWithTag(ZorletBadge::kTag)->frame(), Rect(100 - 23, -2, 27, 28));

    // Released by its owner, it is dropped within 3 s and not kept alive.
    std::weak_ptr<Button> released = second;
    second.reset();
    // The weak pointer expires as soon as the test drops its reference, which shows that the
    // client keeps no strong reference to the button.
    EXPECT_TRUE(released.expired());
    env.advance(ZorletMore::kSweepDelay);
    // After kSweepDelay the dead entry is gone, and only the fixture's button is left.
    EXPECT_EQ(client->registeredButtonCount(), 1u);
}
