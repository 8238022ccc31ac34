/*
 * Drives WatchedRequest against a live TestHttpServer while the request's deadline runs on the
 * main run loop's mock clock. It checks that the answer callback fires exactly once on a time-out
 * and never after a cancel.
 */
#include "platform/net/WatchedRequest.h"

#include "platform/foundation/MockClock.h"
#include "tests/net/TestHttpServer.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using platform::HttpClient;
using platform::HttpRequest;
using platform::HttpResponse;
using platform::WatchedRequest;

namespace {

// Moves the mock clock on and runs what fell due, without waiting for the
// transfers (a stalled one would hold runUntilIdle up).
void jumpClock(double seconds) {
    // Fails the test when the main loop's clock is not a MockClock.
    auto clock = std::dynamic_pointer_cast<platform::MockClock>(platform::RunLoop::main().clock());
    ASSERT_TRUE(clock);
    clock->set(clock->now() + seconds);
    platform::RunLoop::main().runDue();
}

// False when they have not started within 10 s.
bool waitForRequests(const net_test::TestHttpServer& server, int count) {
    // 1000 polls of 10 ms give the 10 s bound.
    for (int i = 0; i < 1000 && server.slowRequestsStarted() < count; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return server.slowRequestsStarted() >= count;
}

} // namespace

TEST(WatchedRequestTest, AStalledRequestEndsOnceWithATimeOutOnTheLoopsClock) {
    testing_support::TestEnvironment env;
    net_test::TestHttpServer server;
    auto client = std::make_shared<HttpClient>();
    HttpRequest request;
    request.url = server.url("/slow");
    int answers = 0;
    HttpResponse last;
    auto watched = WatchedRequest::send(client, request, 20, [&](const HttpResponse& r) {
        ++answers;
        last = r;
    });
    ASSERT_TRUE(waitForRequests(server, 1));
    // With a 20 s limit, 19.5 s falls short of the deadline, and the next jump to 20.5 s passes
    // it.
    jumpClock(19.5);
    EXPECT_EQ(answers, 0);
    jumpClock(1);
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(last.completed);
    EXPECT_EQ(last.error, WatchedRequest::kTimedOut);
    EXPECT_FALSE(watched->isRunning());
    // The real reply that arrives after the release must not produce a second answer.
    server.release();
    env.runUntilIdle();
    EXPECT_EQ(answers, 1);
}

TEST(WatchedRequestTest, ACancelledRequestNeverAnswers) {
    testing_support::TestEnvironment env;
    net_test::TestHttpServer server;
    auto client = std::make_shared<HttpClient>();
    HttpRequest request;
    request.url = server.url("/slow");
    int answers = 0;
    auto watched = WatchedRequest::send(client, request, 20, [&](const HttpResponse&) { ++answers; });
    ASSERT_TRUE(waitForRequests(server, 1));
    watched->cancel();
    server.release();
    env.runUntilIdle();
    // Jumping past the 20 s limit checks that the cancelled request's timer cannot answer either.
    jumpClock(30);
    EXPECT_EQ(answers, 0);

    // The same client still serves a fresh request after a cancel.
    server.setFile("x", "body");
    request.url = server.url("/file/x");
    watched = WatchedRequest::send(client, request, 20, [&](const HttpResponse& r) {
        ++answers;
        EXPECT_EQ(r.bodyText(), "body");
    });
    env.runUntilIdle();
    EXPECT_EQ(answers, 1);
}
