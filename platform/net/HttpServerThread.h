#pragma once
// Runs a cpp-httplib server's accept loop on a thread of its own: binds,
// starts the loop and returns once it runs (a stop before that would be
// lost), and on stop ends the loop and joins the thread. The server's routes
// and options are the caller's; the server must outlive the running.

#include <chrono>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace platform {

class HttpServerThread {
public:
    static constexpr std::chrono::seconds kStartTimeout{10};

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

private:
    httplib::Server* server_ = nullptr;
    std::thread thread_;
};

} // namespace platform
