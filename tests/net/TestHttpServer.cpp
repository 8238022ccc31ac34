/*
 * Builds an httplib server with fixed routes, runs it on its own thread through HttpServerThread,
 * and counts the requests it answers. Handlers run on the server's threads while the test calls
 * setFile and release from its own thread. The file table is therefore guarded by mutex_, and the
 * counters and release flag are atomics. The destructor lets any waiting /slow handler go before
 * it stops the server.
 */
#include "tests/net/TestHttpServer.h"

#include <chrono>
#include <httplib.h>
#include <stdexcept>
#include <thread>

namespace net_test {

TestHttpServer::TestHttpServer() : server_(std::make_unique<httplib::Server>()) {
    auto& server = *server_;
    // httplib calls the logger once per handled request, so requestCount counts answers.
    server.set_logger([this](const httplib::Request&, const httplib::Response&) { ++requests_; });
    // The capture group is the file name; files_ is read under the lock because setFile may run at
    // the same time.
    server.Get(R"(/file/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        auto it = files_.find(req.matches[1].str());
        if (it == files_.end()) {
            res.status = 404;
            res.set_content("not here", "text/plain");
            return;
        }
        res.set_content(it->second, "application/zip");
    });
    server.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        res.status = std::stoi(req.matches[1].str());
        res.set_content("status body", "text/plain");
    });
    server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
        // Waits for the test to let go; the client's time-out is far shorter.
        ++slowStarted_;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Polled every 10 ms; the 10 s cap ends a handler whose test never calls release.
        while (!released_ && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        res.set_content("late", "text/plain");
    });
    server.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("file:///etc/hostname");
    });
    auto echo = [](const httplib::Request& req, httplib::Response& res) {
        res.set_header("X-Reply", "yes");
        res.set_content(req.method + "\n" + req.get_header_value("X-Test") + "\n" + req.body, "text/plain");
    };
    server.Get("/echo", echo);
    server.Post("/echo", echo);
    server.Put("/echo", echo);

    port_ = serving_.start(*server_);
    if (port_ <= 0) {
        throw std::runtime_error("cannot bind a test server on 127.0.0.1");
    }
}

TestHttpServer::~TestHttpServer() {
    // Releasing first lets waiting /slow handlers return, instead of running out their 10 s while
    // the server stops.
    release();
    serving_.stop();
}

std::string TestHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void TestHttpServer::setFile(const std::string& name, std::string body) {
    std::lock_guard lock(mutex_);
    files_[name] = std::move(body);
}

void TestHttpServer::release() {
    released_ = true;
}

} // namespace net_test
