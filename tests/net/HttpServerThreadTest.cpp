#include "platform/net/HttpServerThread.h"

#include "tests/support/LoopbackSocket.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <httplib.h>
#include <mutex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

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

// A task queue that holds what it is given until it is shut down.
class HeldQueue final : public httplib::TaskQueue {
public:
    explicit HeldQueue(std::shared_ptr<std::atomic<std::size_t>> given) : given_(std::move(given)) {}
    void enqueue(std::function<void()> fn) override {
        std::lock_guard lock(mutex_);
        held_.push_back(std::move(fn));
        ++*given_;
    }
    void shutdown() override {
        std::vector<std::function<void()>> held;
        {
            std::lock_guard lock(mutex_);
            held.swap(held_);
        }
        for (auto& fn : held) {
            fn();
        }
    }

private:
    std::shared_ptr<std::atomic<std::size_t>> given_;
    std::mutex mutex_;
    std::vector<std::function<void()>> held_;
};

// Connections waiting for the server's threads are bounded: past the bound
// the accept loop waits (the system's backlog holds the rest), and a stop
// still ends it.
TEST(HttpServerThreadTest, ConnectionsWaitingForAThreadAreBounded) {
    httplib::Server server;
    auto given = std::make_shared<std::atomic<std::size_t>>(0);
    server.new_task_queue = [given] { return new HeldQueue(given); };
    HttpServerThread serving;
    const int port = serving.start(server);
    ASSERT_GT(port, 0);
    const auto taken = [&given](std::size_t count) {
        for (int i = 0; i < 1000 && given->load() < count; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return given->load() >= count;
    };
    // One at a time, so that the listen backlog never overflows.
    std::vector<int> clients;
    for (std::size_t i = 0; i < HttpServerThread::kMaxWaitingConnections; ++i) {
        clients.push_back(testing_support::connectToLoopback(port));
        ASSERT_TRUE(taken(i + 1));
    }
    for (int i = 0; i < 3; ++i) {
        clients.push_back(testing_support::connectToLoopback(port));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(given->load(), HttpServerThread::kMaxWaitingConnections);
    for (const int fd : clients) {
        ::close(fd);
    }
    serving.stop();
    EXPECT_FALSE(server.is_running());
}

} // namespace
