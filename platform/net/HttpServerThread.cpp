#include "platform/net/HttpServerThread.h"

#include <httplib.h>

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
    thread_ = std::thread([&server] { server.listen_after_bind(); });
    while (!server.is_running()) {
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
