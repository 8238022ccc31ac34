#pragma once
// Runs a cpp-httplib server's accept loop on a thread of its own: binds,
// starts the loop and returns once it runs (a stop before that would be
// lost), and on stop ends the loop and joins the thread. The server's routes
// and options are the caller's; the server must outlive the running.
//
// Connections are served by the server's task queue (cpp-httplib's pool
// unless the caller set its own). At most kMaxWaitingConnections wait there
// for a thread; past that the accept loop waits for one to start, and the
// system's listen backlog holds the next. Used by the tests' and benchmarks'
// servers, on 127.0.0.1.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
class TaskQueue;
} // namespace httplib

namespace platform {

class HttpServerThread {
public:
    static constexpr std::chrono::seconds kStartTimeout{10};
    static constexpr std::size_t kMaxWaitingConnections = 64;

    HttpServerThread() = default;
    ~HttpServerThread();
    HttpServerThread(HttpServerThread&& other) noexcept;
    HttpServerThread& operator=(HttpServerThread&& other) noexcept;
    HttpServerThread(const HttpServerThread&) = delete;
    HttpServerThread& operator=(const HttpServerThread&) = delete;

    // Stops a running loop, binds `server` to host:port (port 0: one the
    // system picks) and runs it. The bound port, or 0 when it cannot bind or
    // its loop has not run within kStartTimeout (nothing then runs).
    int start(httplib::Server& server, int port = 0, const std::string& host = "127.0.0.1");
    void stop();
    bool isRunning() const { return server_ != nullptr; }

    struct ConnectionGate;

private:
    // Puts the server's own task queue back once its loop has ended.
    void restoreTaskQueue();

    httplib::Server* server_ = nullptr;
    httplib::Server* wrapped_ = nullptr; // whose task queue is wrapped, until the loop is joined
    std::function<httplib::TaskQueue*()> ownTaskQueue_;
    std::shared_ptr<ConnectionGate> gate_;
    std::thread thread_;
};

} // namespace platform
