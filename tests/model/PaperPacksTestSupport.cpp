/*
 * Implements the loopback pack server. The constructor registers a GET route for /packs/<name> and
 * starts serving. Each hit increments the request count and answers with the registered body or a
 * 404. Throws if no port was obtained. setFile and requestCount take the same mutex as the route
 * handler, so bodies can be registered while requests are being answered.
 */
#include "tests/model/PaperPacksTestSupport.h"

#include <httplib.h>

#include <stdexcept>

namespace packs_test {

PackServer::PackServer() : server_(std::make_unique<httplib::Server>()) {
    server_->Get(R"(/packs/(.+))", [this](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(mutex_);
        ++requests_;
        // matches[1] is the text captured after /packs/, so a request for /packs/a.zip looks up
        // "a.zip".
        const auto found = files_.find(request.matches[1].str());
        if (found == files_.end()) {
            response.status = 404;
            response.set_content("no such pack", "text/plain");
            return;
        }
        response.set_content(found->second, "application/zip");
    });
    port_ = serving_.start(*server_);
    if (port_ <= 0) {
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
}

PackServer::~PackServer() {
    serving_.stop();
}

std::string PackServer::baseUrl() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/packs";
}

void PackServer::setFile(const std::string& name, std::string body) {
    std::lock_guard lock(mutex_);
    files_[name] = std::move(body);
}

int PackServer::requestCount() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

} // namespace packs_test
