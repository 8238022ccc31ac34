#include "platform/services/LoopbackRedirectListener.h"

#include "tests/support/LoopbackSocket.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using platform::LoopbackRedirectListener;

namespace {

class LoopbackRedirectListenerTest : public ::testing::Test {
protected:
    bool start(int port = 0) {
        return listener.start(port, {"/return", "state", "s3cr3t-state"},
                              [this](const std::string& url) { handed.push_back(url); });
    }
    // What the browser gets for `target`.
    int visit(const std::string& target, const std::string& method = "GET") {
        httplib::Client client(LoopbackRedirectListener::kHost, port);
        auto result =
            method == "GET" ? client.Get(target.c_str()) : client.Post(target.c_str(), "", "text/plain");
        return result ? result->status : -1;
    }

    testing_support::TestEnvironment env;
    LoopbackRedirectListener listener;
    std::vector<std::string> handed;
    int port = 0;
};

} // namespace

TEST_F(LoopbackRedirectListenerTest, HandsOnItsOwnReturnOnceOnTheMainLoopThenStops) {
    ASSERT_TRUE(start());
    port = listener.port();
    EXPECT_EQ(listener.redirectUri(), "http://127.0.0.1:" + std::to_string(port) + "/return");

    EXPECT_EQ(visit("/return?code=abc&state=s3cr3t-state"), 200);
    EXPECT_TRUE(handed.empty()) << "handed on off the main loop";
    // A replay before the main loop has run is refused.
    EXPECT_EQ(visit("/return?code=other&state=s3cr3t-state"), 400);
    env.runUntilIdle();
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0], "http://127.0.0.1:" + std::to_string(port) + "/return?code=abc&state=s3cr3t-state");
    EXPECT_FALSE(listener.isListening());
    EXPECT_EQ(visit("/return?code=abc&state=s3cr3t-state"), -1);
}

TEST_F(LoopbackRedirectListenerTest, RefusesEveryOtherRequestAndKeepsWaiting) {
    ASSERT_TRUE(start());
    port = listener.port();
    const struct {
        const char* method;
        const char* target;
        int status;
    } cases[] = {
        {"GET", "/return?code=abc", 400},                   // no state
        {"GET", "/return?code=abc&state=wrong", 400},       // another state
        {"GET", "/return?code=abc&state=s3cr3t-stat", 400}, // a prefix of it
        // Read as the handler reads them: the state "x=s3cr3t-state", the
        // path "/ret%75rn".
        {"GET", "/return?code=abc&state=x=s3cr3t-state", 400},
        {"GET", "/ret%75rn?code=abc&state=s3cr3t-state", 404},
        {"GET", "/return/x?code=abc&state=s3cr3t-state", 404}, // another path
        {"GET", "/?state=s3cr3t-state", 404},
        {"GET", "/favicon.ico", 404},
        {"POST", "/return?code=abc&state=s3cr3t-state", 404}, // not a browser's return
    };
    for (const auto& c : cases) {
        EXPECT_EQ(visit(c.target, c.method), c.status) << c.method << " " << c.target;
    }
    env.runUntilIdle();
    EXPECT_TRUE(handed.empty());
    EXPECT_TRUE(listener.isListening());

    EXPECT_EQ(visit("/return?error=access_denied&state=s3cr3t-state"), 200);
    env.runUntilIdle();
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_NE(handed[0].find("error=access_denied"), std::string::npos);
}

// The listener keeps the server's 8 KiB limit on a head exactly, blank line
// included, however the head's bytes are read: a return with the right
// state in a longer head is refused.
TEST_F(LoopbackRedirectListenerTest, AReturnWhoseHeadPassesEightKilobytesIsRefused) {
    ASSERT_TRUE(start());
    port = listener.port();
    const auto statusOf = [this](std::size_t size) {
        const std::string start = "GET /return?code=abc&state=s3cr3t-state HTTP/1.1\r\nX-Pad: ";
        const std::string end = "\r\n\r\n";
        const std::string head = start + std::string(size - start.size() - end.size(), 'a') + end;
        const int fd = testing_support::connectToLoopback(port);
        EXPECT_GE(fd, 0);
        const timeval bound{20, 0}; // against a hang only
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
        [[maybe_unused]] ssize_t sent = ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
        char line[13] = {};
        const ssize_t n = ::recv(fd, line, 12, MSG_WAITALL);
        ::close(fd);
        return n == 12 ? std::atoi(line + 9) : 0;
    };
    for (const std::size_t size : {8193, 9284, 10408}) {
        EXPECT_EQ(statusOf(size), 400) << size;
    }
    env.runUntilIdle();
    EXPECT_TRUE(handed.empty());
    EXPECT_EQ(statusOf(8192), 200);
    env.runUntilIdle();
    EXPECT_EQ(handed.size(), 1u);
}

TEST_F(LoopbackRedirectListenerTest, AReturnNotYetHandedOnIsDroppedByStopOrRestart) {
    ASSERT_TRUE(start());
    port = listener.port();
    EXPECT_EQ(visit("/return?code=abc&state=s3cr3t-state"), 200);
    listener.stop();
    env.runUntilIdle();
    EXPECT_TRUE(handed.empty());

    ASSERT_TRUE(start());
    port = listener.port();
    EXPECT_EQ(visit("/return?code=abc&state=s3cr3t-state"), 200);
    ASSERT_TRUE(start()); // a new sign-in began before the loop ran
    env.runUntilIdle();
    EXPECT_TRUE(handed.empty());
    EXPECT_TRUE(listener.isListening());
}

TEST_F(LoopbackRedirectListenerTest, ABusyPortOrNothingToWaitForFailsToStart) {
    LoopbackRedirectListener other;
    ASSERT_TRUE(other.start(0, {"/return", "state", "x"}, [](const std::string&) {}));
    EXPECT_FALSE(start(other.port()));
    EXPECT_FALSE(listener.isListening());
    EXPECT_FALSE(listener.start(0, {"/return", "state", ""}, [](const std::string&) {}));
    EXPECT_FALSE(listener.start(0, {"return", "state", "x"}, [](const std::string&) {}));
}

// Only this machine's browser may return: the listener is bound to 127.0.0.1
// alone, whether the system picked its port or the caller fixed it. Linux
// answers all of 127.0.0.0/8 locally, so 127.0.0.2 stands for any other
// address that a listener bound to every interface would take.
TEST_F(LoopbackRedirectListenerTest, ListensOnTheLoopbackAddressOnly) {
    const auto answersOn = [](const char* host, int port) {
        httplib::Client client(host, port);
        client.set_connection_timeout(2);
        return bool(client.Get("/favicon.ico"));
    };
    ASSERT_TRUE(start());
    const int picked = listener.port();
    EXPECT_TRUE(answersOn(LoopbackRedirectListener::kHost, picked));
    EXPECT_FALSE(answersOn("127.0.0.2", picked));

    listener.stop();
    ASSERT_TRUE(start(picked));
    EXPECT_TRUE(answersOn(LoopbackRedirectListener::kHost, picked));
    EXPECT_FALSE(answersOn("127.0.0.2", picked));
}

// Nothing other clients do holds the browser's return or the stop: 200
// clients that never finish their requests, then one that sends a byte at a
// time. (The bounds are far above what it takes, and far below the waits
// of a listener that serves connections one worker each: 20 s and more.)
TEST_F(LoopbackRedirectListenerTest, SlowClientsHoldUpNeitherTheReturnNorTheStop) {
    ASSERT_TRUE(start());
    port = listener.port();
    std::vector<int> slow;
    for (int i = 0; i < 200; ++i) {
        const int fd = testing_support::connectToLoopback(port);
        ASSERT_GE(fd, 0);
        [[maybe_unused]] ssize_t n = ::send(fd, "GET /ret", 8, MSG_NOSIGNAL);
        slow.push_back(fd);
    }
    {
        httplib::Client browser(LoopbackRedirectListener::kHost, port);
        browser.set_connection_timeout(5);
        browser.set_read_timeout(5);
        const auto result = browser.Get("/return?code=abc&state=s3cr3t-state");
        ASSERT_TRUE(result) << "the return waited behind the slow clients";
        EXPECT_EQ(result->status, 200);
    }
    env.runUntilIdle();
    EXPECT_EQ(handed.size(), 1u);

    // A client trickling its request line while the listener stops.
    ASSERT_TRUE(start());
    port = listener.port();
    const int trickling = testing_support::connectToLoopback(port);
    ASSERT_GE(trickling, 0);
    std::atomic<bool> done(false);
    std::thread trickle([&] {
        const std::string line = "GET /return?code=abc&state=s3cr3t-state HTTP/1.1\r\n";
        for (std::size_t i = 0; i < line.size() && !done; ++i) {
            if (::send(trickling, &line[i], 1, MSG_NOSIGNAL) != 1) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // some bytes are in
    const auto before = std::chrono::steady_clock::now();
    listener.stop();
    const auto took = std::chrono::steady_clock::now() - before;
    done = true;
    trickle.join();
    EXPECT_LT(took, std::chrono::seconds(2)) << "stop waited for the trickling client";
    EXPECT_FALSE(listener.isListening());
    for (int fd : slow) {
        ::close(fd);
    }
    ::close(trickling);
}
