#include "tests/promotion/HelpHostServer.h"

#include <httplib.h>

namespace promotion_test {

HelpHostServer::HelpHostServer() : server_(std::make_unique<httplib::Server>()) {
    auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(mutex_);
        ++counts_[request.method + " " + request.path];
        const auto found = replies_.find(request.path);
        if (found == replies_.end()) {
            response.status = 404;
            return;
        }
        response.status = found->second.status;
        if (found->second.lastModified) {
            response.set_header("Last-Modified", *found->second.lastModified);
        }
        response.set_content(found->second.body, found->second.contentType);
    };
    server_->Get(".*", handler); // HEAD requests come here too, answered without a body
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) {
        std::this_thread::yield();
    }
}

HelpHostServer::~HelpHostServer() {
    server_->stop();
    thread_.join();
}

std::string HelpHostServer::host() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

void HelpHostServer::setReply(const std::string& path, Reply reply) {
    std::lock_guard lock(mutex_);
    replies_[path] = std::move(reply);
}

int HelpHostServer::requests(const std::string& method, const std::string& path) const {
    std::lock_guard lock(mutex_);
    const auto found = counts_.find(method + " " + path);
    return found == counts_.end() ? 0 : found->second;
}

} // namespace promotion_test
