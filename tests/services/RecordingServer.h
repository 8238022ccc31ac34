/*
 * One handler serves GET and POST on every path. It runs on the server's thread, so it appends to
 * requests_ and reads status_ under mutex_. requests() and setStatus take the same lock from the
 * test thread. The constructor starts serving and keeps the port the system chose, and the
 * destructor stops serving.
 */
#pragma once
// An HTTP server on 127.0.0.1 (a port the system picks) that records every
// request and answers each with the status set, for the service clients' tests.

#include "platform/net/HttpServerThread.h"

#include <httplib.h>

#include <mutex>
#include <string>
#include <vector>

namespace services_test {

struct RecordedRequest {
    std::string method;
    std::string path;
    std::string body;
    // Empty when the request carried no X-Api-Key header.
    std::string apiKey;
    std::string secretKey;
};

class RecordingServer {
public:
    RecordingServer() {
        auto handler = [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            requests_.push_back({req.method, req.path, req.body, req.get_header_value("X-Api-Key"),
                                 req.get_header_value("X-Secret-Key")});
            res.status = status_;
            res.set_content("{}", "application/json");
        };
        // The pattern matches any path, so no request goes unrecorded.
        server_.Post(R"(/.*)", handler);
        server_.Get(R"(/.*)", handler);
        port_ = serving_.start(server_);
    }
    // Stopping in the destructor body runs before any member is destroyed, so no handler touches
    // freed state.
    ~RecordingServer() { serving_.stop(); }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
    void setStatus(int status) {
        std::lock_guard lock(mutex_);
        status_ = status;
    }
    // Returns a copy taken under the lock, which the test can read while requests still arrive.
    std::vector<RecordedRequest> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    platform::HttpServerThread serving_;
    mutable std::mutex mutex_;
    std::vector<RecordedRequest> requests_;
    // Every request gets 200 until setStatus changes it.
    int status_ = 200;
};

} // namespace services_test
