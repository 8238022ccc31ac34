#pragma once
// The help pages' host on 127.0.0.1 (a port the system picks): each path
// answers with the status, "Last-Modified" and body the test scripted, and
// counts its requests by method.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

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
    };

    HelpHostServer();
    ~HelpHostServer();

    // "http://127.0.0.1:<port>"
    std::string host() const;
    std::string url(const std::string& path) const { return host() + path; }
    void setReply(const std::string& path, Reply reply);
    int requests(const std::string& method, const std::string& path) const;

private:
    std::unique_ptr<httplib::Server> server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::map<std::string, Reply> replies_;
    std::map<std::string, int> counts_;
};

} // namespace promotion_test
