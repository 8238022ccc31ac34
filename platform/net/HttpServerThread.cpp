#include "platform/net/HttpServerThread.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>

namespace platform {

// Counts the connections handed to the server's task queue and not yet
// started there; opened for good when the server stops.
struct HttpServerThread::ConnectionGate {
    std::mutex mutex;
    std::condition_variable room;
    std::size_t waiting = 0;
    bool open = false;

    void openForGood() {
        {
            std::lock_guard lock(mutex);
            open = true;
        }
        room.notify_all();
    }
};

namespace {

// Stands between the accept loop and the server's task queue: the accept
// loop waits while kMaxWaitingConnections wait for a thread.
class BoundedTaskQueue final : public httplib::TaskQueue {
public:
    BoundedTaskQueue(httplib::TaskQueue* inner, std::shared_ptr<HttpServerThread::ConnectionGate> gate)
        : inner_(inner), gate_(std::move(gate)) {}

    void enqueue(std::function<void()> fn) override {
        {
            std::unique_lock lock(gate_->mutex);
            gate_->room.wait(lock, [this] {
                return gate_->open || gate_->waiting < HttpServerThread::kMaxWaitingConnections;
            });
            ++gate_->waiting;
        }
        inner_->enqueue([gate = gate_, fn = std::move(fn)] {
            {
                std::lock_guard lock(gate->mutex);
                --gate->waiting;
            }
            gate->room.notify_one();
            fn();
        });
    }

    void shutdown() override {
        gate_->openForGood();
        inner_->shutdown();
    }

    void on_idle() override { inner_->on_idle(); }

private:
    std::unique_ptr<httplib::TaskQueue> inner_;
    std::shared_ptr<HttpServerThread::ConnectionGate> gate_;
};

} // namespace

HttpServerThread::~HttpServerThread() {
    stop();
}

HttpServerThread::HttpServerThread(HttpServerThread&& other) noexcept
    : server_(std::exchange(other.server_, nullptr)), wrapped_(std::exchange(other.wrapped_, nullptr)),
      ownTaskQueue_(std::move(other.ownTaskQueue_)), gate_(std::move(other.gate_)),
      thread_(std::move(other.thread_)) {}

HttpServerThread& HttpServerThread::operator=(HttpServerThread&& other) noexcept {
    if (this != &other) {
        stop();
        server_ = std::exchange(other.server_, nullptr);
        wrapped_ = std::exchange(other.wrapped_, nullptr);
        ownTaskQueue_ = std::move(other.ownTaskQueue_);
        gate_ = std::move(other.gate_);
        thread_ = std::move(other.thread_);
    }
    return *this;
}

int HttpServerThread::start(httplib::Server& server, int port, const std::string& host) {
    stop();
    int bound = 0;
    if (port == 0) {
        bound = server.bind_to_any_port(host);
    } else if (server.bind_to_port(host, port)) {
        bound = port;
    }
    if (bound <= 0) {
        return 0;
    }
    server_ = &server;
    wrapped_ = &server;
    gate_ = std::make_shared<ConnectionGate>();
    ownTaskQueue_ = server.new_task_queue;
    server.new_task_queue = [own = ownTaskQueue_, gate = gate_]() -> httplib::TaskQueue* {
        return new BoundedTaskQueue(own(), gate);
    };
    auto ended = std::make_shared<std::atomic<bool>>(false);
    thread_ = std::thread([&server, ended] {
        server.listen_after_bind();
        ended->store(true);
    });
    // The loop may end before it is seen running (its socket closed under
    // it), and a thread may not be scheduled at all: neither is waited on
    // for ever.
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (!server.is_running()) {
        if (ended->load() || std::chrono::steady_clock::now() >= deadline) {
            server_ = nullptr;
            // A stop before the loop runs is lost, so it is asked until the
            // thread ends.
            while (!ended->load()) {
                server.stop();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            thread_.join();
            restoreTaskQueue();
            return 0;
        }
        std::this_thread::yield();
    }
    return bound;
}

void HttpServerThread::stop() {
    if (gate_) {
        // An accept loop waiting for room must see the stop.
        gate_->openForGood();
    }
    if (auto* server = std::exchange(server_, nullptr)) {
        server->stop();
    }
    if (thread_.joinable()) {
        thread_.join();
    }
    restoreTaskQueue();
}

void HttpServerThread::restoreTaskQueue() {
    if (auto* server = std::exchange(wrapped_, nullptr)) {
        server->new_task_queue = std::move(ownTaskQueue_);
    }
    ownTaskQueue_ = nullptr;
    gate_.reset();
}

} // namespace platform
