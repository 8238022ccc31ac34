/*
 * Tests the shared OffersClient's connect request against a local RecordingServer. Each test sets
 * offersHost through Settings, calls requestConnect and runs the environment until idle, so that
 * the request and its notification complete. It then checks what the server recorded and which of
 * the two connect notifications the fixture heard.
 */
#include "platform/services/OffersClient.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Settings.h"
#include "tests/services/RecordingServer.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

using platform::OffersClient;

namespace {

class OffersClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Resetting first keeps a connect made in an earlier test from suppressing this test's
        // request.
        OffersClient::shared().reset();
        for (const char* name :
             {OffersClient::kConnectSucceededNotification, OffersClient::kConnectFailedNotification}) {
            // Tokens stay in `tokens` for the fixture's lifetime, and each notification heard
            // appends only its name.
            tokens.push_back(platform::NotificationCenter::defaultCenter().addObserverForName(
                name, [this](const platform::Notification& n) { heard.push_back(n.name); }));
        }
    }
    testing_support::TestEnvironment env;
    services_test::RecordingServer server;
    std::vector<platform::ObserverToken> tokens;
    std::vector<std::string> heard;
};

} // namespace

TEST_F(OffersClientTest, ConnectsOnceWithTheSecretInAHeader) {
    platform::Settings::shared().setValues({{"offersHost", server.baseUrl()}});
    OffersClient::shared().requestConnect("a-uuid", "SECRET");
    // The repeated call must not produce a second request: the server sees one.
    OffersClient::shared().requestConnect("a-uuid", "SECRET");
    env.runUntilIdle();
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].secretKey, "SECRET");
    // The secret travels only in the X-Secret-Key header, never in the body.
    EXPECT_EQ(server.requests()[0].body.find("SECRET"), std::string::npos);
    EXPECT_EQ(heard, (std::vector<std::string>{OffersClient::kConnectSucceededNotification}));
}

TEST_F(OffersClientTest, NoHostOrAnErrorIsAFailure) {
    // With no offersHost set, the failure notification is posted without contacting the server.
    OffersClient::shared().requestConnect("a-uuid", "SECRET");
    env.runUntilIdle();
    EXPECT_EQ(heard, (std::vector<std::string>{OffersClient::kConnectFailedNotification}));

    // Reset again so the second attempt is not treated as a duplicate of the first.
    OffersClient::shared().reset();
    heard.clear();
    server.setStatus(403);
    platform::Settings::shared().setValues({{"offersHost", server.baseUrl()}});
    OffersClient::shared().requestConnect("a-uuid", "SECRET");
    env.runUntilIdle();
    EXPECT_EQ(heard, (std::vector<std::string>{OffersClient::kConnectFailedNotification}));
}

// A plain-http host other than this machine is refused, while the loopback baseUrl above is
// accepted. The log explains why but never contains the secret.
TEST_F(OffersClientTest, TheSecretNeverGoesInClearToAnotherMachine) {
    platform::LogCapture capture;
    platform::Settings::shared().setValues({{"offersHost", "http://offers.example.com"}});
    OffersClient::shared().requestConnect("a-uuid", "SECRET");
    env.runUntilIdle();
    EXPECT_EQ(heard, (std::vector<std::string>{OffersClient::kConnectFailedNotification}));
    EXPECT_TRUE(capture.contains("offersHost must be an https URL"));
    EXPECT_FALSE(capture.contains("SECRET"));
}
