#pragma once
// A listener for one kind of request from this machine's browser: it binds
// 127.0.0.1 alone and serves every connection on a thread of its own with
// poll(), one request per connection. A request's head (request line and
// headers, up to the blank line) must arrive whole within a deadline and a
// size limit, and the oldest connection gives way when too many are open,
// so clients that send slowly, or never finish, delay nobody else; and stop()
// closes every socket and returns at once, whatever clients do.

#include "platform/foundation/RunLoop.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace platform {

class LoopbackRequestServer {
public:
    // The request line's method and target; its answer goes back whole.
    struct Request {
        std::string method;
        std::string target;
    };
    using Responder = std::function<std::string(const Request& request)>;

    struct Limits {
        double headSeconds = 5;       // to send the whole head, from the connection
        std::size_t headBytes = 8192; // the head with its blank line
        std::size_t connections = 64;
        // What the deadlines are read on (tests); none: the steady clock.
        std::shared_ptr<const Clock> clock;
    };

    LoopbackRequestServer() = default;
    ~LoopbackRequestServer();
    LoopbackRequestServer(const LoopbackRequestServer&) = delete;
    LoopbackRequestServer& operator=(const LoopbackRequestServer&) = delete;

    // Stops a running one, binds 127.0.0.1:port (0: one the system picks)
    // and serves. The bound port, or 0 when it cannot bind (nothing runs).
    int start(int port, Responder responder, Limits limits);
    int start(int port, Responder responder) { return start(port, std::move(responder), Limits{}); }
    void stop();
    bool isRunning() const { return thread_.joinable(); }

    // "GET /path?query HTTP/1.1\r\n...": the request line of a complete head;
    // false for anything else (a missing part, a control character, HTTP/0.9).
    static bool parseHead(std::string_view head, Request* request);
    // "HTTP/1.1 <status> <reason>" with an HTML body, closing the connection.
    static std::string htmlResponse(int status, std::string_view page);

private:
    void serve(int listening, int wake, Responder responder, Limits limits);

    std::thread thread_;
    int wakeWrite_ = -1;
};

} // namespace platform
