#include "platform/net/HttpServerThread.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <utility>

namespace platform {

HttpServerThread::~HttpServerThread() {
    stop();
}

HttpServerThread::HttpServerThread(HttpServerThread&& other) noexcept
    : server_(std::exchange(other.server_, nullptr)), thread_(std::move(other.thread_)) {}

HttpServerThread& HttpServerThread::operator=(HttpServerThread&& other) noexcept {
    if (this != &other) {
        stop();
        server_ = std::exchange(other.server_, nullptr);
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
            return 0;
        }
        std::this_thread::yield();
    }
    return bound;
}

void HttpServerThread::stop() {
    if (auto* server = std::exchange(server_, nullptr)) {
        server->stop();
    }
    if (thread_.joinable()) {
        thread_.join();
    }
}

} // namespace platform
