#pragma once
// The help pages' host on 127.0.0.1 (a port the system picks): each path
// answers with the status, "Last-Modified" and body the test scripted, and
// counts its requests by method. A reply can stall before it answers, or
// stream a long body counting what actually left; the host can also hang on
// every request after the first of its method and path.

#include "platform/net/HttpServerThread.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace httplib {
class Server;
}

namespace promotion_test {

class HelpHostServer {
public:
    struct Reply {
        int status = 200;
        std::optional<std::string> lastModified;
        std::string body;
        std::string contentType = "text/html";
        double stallSeconds = 0; // answers only after this long (or when the server goes)
        // When set, the body is this many bytes instead, sent in pieces as
        // the client takes them.
        std::size_t streamedBytes = 0;
    };

    HelpHostServer();
    ~HelpHostServer();

    // "http://127.0.0.1:<port>"
    std::string host() const;
    std::string url(const std::string& path) const { return host() + path; }
    void setReply(const std::string& path, Reply reply);
    // From now on every request after the first of its method and path waits
    // until the server goes.
    void stallRepeats();
    int requests(const std::string& method, const std::string& path) const;
    // Bytes of a streamed body that the client took before it stopped.
    std::size_t bytesSent(const std::string& path) const;
    // Requests waiting in a stall now, and the most there ever were at once.
    int stalledNow() const;
    int mostStalledAtOnce() const;

private:
    void stall(std::unique_lock<std::mutex>& lock, double seconds);

    std::unique_ptr<httplib::Server> server_;
    int port_ = 0;
    platform::HttpServerThread serving_;
    mutable std::mutex mutex_;
    std::condition_variable stopping_;
    bool stopped_ = false;
    bool stallRepeats_ = false;
    std::map<std::string, Reply> replies_;
    std::map<std::string, int> counts_;
    std::map<std::string, std::size_t> sent_;
    int stalled_ = 0;
    int mostStalled_ = 0;
};

} // namespace promotion_test
