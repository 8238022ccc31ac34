/*
 * Drives the shared Analytics queue against a local RecordingServer, with a test clock. Without a
 * host, events are only logged. A plain http host is refused, and full batches go out at once
 * while the rest wait for the flush timer. Failed batches stay queued in their order, and the
 * queue stops growing at kMaxQueued. The fixture resets the shared instance before and after each
 * test, so no queued event or session from one test reaches the next.
 */
#include "platform/services/Analytics.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "tests/services/RecordingServer.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using platform::Analytics;
using testing_support::TestEnvironment;

namespace {

class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override { Analytics::shared().reset(); }
    void TearDown() override { Analytics::shared().reset(); }

    void configure(const std::string& host) {
        platform::Settings::shared().setValues({{"analyticsHost", host}});
    }
    // Parses a request body as JSON and collects the name of each entry in its events array, in
    // the order sent.
    std::vector<std::string> eventNames(const services_test::RecordedRequest& request) {
        std::vector<std::string> names;
        const auto body = nlohmann::json::parse(request.body);
        for (const auto& e : body["events"]) {
            names.push_back(e["name"]);
        }
        return names;
    }

    TestEnvironment env;
    services_test::RecordingServer server;
};

} // namespace

TEST_F(AnalyticsTest, WithoutAHostEventsAreOnlyLogged) {
    platform::LogCapture capture;
    Analytics::shared().startSession("KEY123");
    // A non-ASCII name must reach the log unchanged.
    Analytics::shared().logEvent("Открыли блокнот");
    EXPECT_TRUE(capture.contains("Analytics event: Открыли блокнот"));
    // Two flush intervals pass with no host set, so any request the server saw could only have
    // come from a timer flush.
    env.advance(Analytics::kFlushInterval * 2);
    EXPECT_EQ(server.requests().size(), 0u);
}

TEST_F(AnalyticsTest, TheKeyNeverGoesInClearToAnotherMachine) {
    configure("http://analytics.example.com");
    platform::LogCapture capture;
    Analytics::shared().startSession("SECRETKEY0123456789A");
    // The http host is refused at startSession: the kBatchSize events below would fill a batch,
    // yet no send is tried, so no send failure is logged.
    EXPECT_TRUE(capture.contains("analyticsHost must be an https URL"));
    EXPECT_TRUE(capture.contains("events are logged only"));
    for (std::size_t i = 0; i < Analytics::kBatchSize; ++i) {
        Analytics::shared().logEvent("e" + std::to_string(i));
    }
    env.runUntilIdle();
    EXPECT_FALSE(capture.contains("could not be sent")) << "nothing was tried";
}

TEST_F(AnalyticsTest, EventsGoOutInBatchesWithTheKeyInAHeaderNeverLogged) {
    configure(server.baseUrl());
    platform::LogCapture capture;
    // An event logged before startSession is kept and goes out first in the first batch.
    Analytics::shared().logEvent("before the session");
    Analytics::shared().startSession("SECRETKEY0123456789A");
    // The kBatchSize + 3 events plus the one before the session make one full batch, sent at once,
    // and 4 left over, which the second request carries.
    for (std::size_t i = 0; i < Analytics::kBatchSize + 3; ++i) {
        Analytics::shared().logEvent("e" + std::to_string(i));
    }
    env.runUntilIdle();
    ASSERT_EQ(server.requests().size(), 1u) << "a full batch goes at once";
    auto first = server.requests()[0];
    EXPECT_EQ(first.path, "/events");
    EXPECT_EQ(first.apiKey, "SECRETKEY0123456789A");
    auto names = eventNames(first);
    ASSERT_EQ(names.size(), Analytics::kBatchSize);
    EXPECT_EQ(names.front(), "before the session");

    // The rest waits for the timer.
    env.advance(Analytics::kFlushInterval - 1);
    env.runUntilIdle();
    EXPECT_EQ(server.requests().size(), 1u);
    // One second short of the interval nothing has gone out; this last second lets the timer
    // flush.
    env.advance(1);
    env.runUntilIdle();
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(eventNames(server.requests()[1]).size(), 4u);
    EXPECT_FALSE(capture.contains("SECRETKEY"));
}

TEST_F(AnalyticsTest, AFailedBatchIsSentAgainInOrder) {
    configure(server.baseUrl());
    // With a 500 answer the batch stays queued: a and b are still counted, and they are sent again
    // ahead of c in one request once the server answers 200.
    server.setStatus(500);
    Analytics::shared().startSession("KEY");
    Analytics::shared().logEvent("a");
    Analytics::shared().logEvent("b");
    env.advance(Analytics::kFlushInterval);
    env.runUntilIdle();
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(Analytics::shared().queuedCount(), 2u);

    server.setStatus(200);
    Analytics::shared().logEvent("c");
    env.advance(Analytics::kFlushInterval);
    env.runUntilIdle();
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(eventNames(server.requests()[1]), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Analytics::shared().queuedCount(), 0u);
}

TEST_F(AnalyticsTest, TheQueueIsBoundedWhenTheServerIsAway) {
    Analytics::shared().startSession("KEY");
    // No host is configured, so nothing leaves the queue, and the 50 events past kMaxQueued show
    // the count stops at the bound.
    for (std::size_t i = 0; i < Analytics::kMaxQueued + 50; ++i) {
        Analytics::shared().logEvent("e");
    }
    env.runUntilIdle();
    EXPECT_EQ(Analytics::shared().queuedCount(), Analytics::kMaxQueued);
}
