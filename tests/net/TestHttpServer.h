#pragma once
// An HTTP server on 127.0.0.1, on a port the system picks, for the network
// tests. Routes:
//   GET  /file/<name>  the body registered under <name> (404 when none)
//   GET  /status/<n>   an empty reply with status n
//   GET  /slow         waits until release() (or 10 s), then "late"
//   GET  /to-file      a redirect to a file: URL
//   any  /echo         the method, the "X-Test" header and the body, one a line

#include "platform/net/HttpServerThread.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace httplib {
class Server;
}

namespace net_test {

class TestHttpServer {
public:
    TestHttpServer();
    ~TestHttpServer();

    std::string url(const std::string& path) const;
    void setFile(const std::string& name, std::string body);
    // Lets every waiting /slow request answer.
    void release();
    // Requests answered so far.
    int requestCount() const { return requests_.load(); }
    // /slow requests that have arrived (answered or still waiting).
    int slowRequestsStarted() const { return slowStarted_.load(); }

private:
    std::unique_ptr<httplib::Server> server_;
    int port_ = 0;
    platform::HttpServerThread serving_;
    std::mutex mutex_;
    std::map<std::string, std::string> files_;
    std::atomic<bool> released_{false};
    std::atomic<int> requests_{0};
    std::atomic<int> slowStarted_{0};
};

} // namespace net_test
