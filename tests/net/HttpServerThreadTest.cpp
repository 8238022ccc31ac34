#include "platform/net/HttpServerThread.h"

#include <gtest/gtest.h>
#include <httplib.h>

namespace {

using platform::HttpServerThread;

TEST(HttpServerThreadTest, ServesOnThePortItReportsUntilStopped) {
    httplib::Server server;
    server.Get("/ping", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("pong", "text/plain");
    });
    HttpServerThread serving;
    const int port = serving.start(server);
    ASSERT_GT(port, 0);
    EXPECT_TRUE(serving.isRunning());

    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(2, 0);
    auto reply = client.Get("/ping");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body, "pong");

    serving.stop();
    EXPECT_FALSE(serving.isRunning());
    EXPECT_FALSE(server.is_running());
}

// A stop that came before the accept loop ran would be lost and the join
// would hang: start returns only once the loop runs.
TEST(HttpServerThreadTest, StopRightAfterStartEnds) {
    for (int round = 0; round < 50; ++round) {
        httplib::Server server;
        HttpServerThread serving;
        ASSERT_GT(serving.start(server), 0);
        serving.stop();
        EXPECT_FALSE(server.is_running());
    }
}

TEST(HttpServerThreadTest, DestroyingAMovedFromRunnerLeavesTheServerRunning) {
    httplib::Server server;
    HttpServerThread moved;
    {
        HttpServerThread serving;
        ASSERT_GT(serving.start(server), 0);
        moved = std::move(serving);
    }
    EXPECT_TRUE(server.is_running());
    moved.stop();
    EXPECT_FALSE(server.is_running());
}

} // namespace
