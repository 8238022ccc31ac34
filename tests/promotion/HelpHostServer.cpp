/*
 * Runs a loopback HTTP host with one catch-all handler. The handler counts each request by method
 * and path, then answers with the path's scripted reply or 404. Handlers and test queries share
 * the maps and counters under one mutex. Stalls wait on a condition variable that the destructor
 * signals, so teardown wakes every stalled request before the serving thread stops. Streamed
 * replies record, per path, how many bytes the client accepted.
 */
#include "tests/promotion/HelpHostServer.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>

namespace promotion_test {

namespace {
// Size of each streamed piece of 'x' filler. A 200000-byte body goes as three 65536-byte pieces
// and then 3392 bytes.
constexpr std::size_t kPiece = 64 * 1024;
// Stall length for repeated requests: an hour. In practice they wait until the destructor wakes
// them.
constexpr double kForever = 3600;
} // namespace

HelpHostServer::HelpHostServer() : server_(std::make_unique<httplib::Server>()) {
    // Stalled requests each hold a thread; the browser's connections need theirs.
    server_->new_task_queue = [] { return new httplib::ThreadPool(64); };
    auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        std::unique_lock lock(mutex_);
        // The request is counted before any other check, so stalled and 404 requests count too.
        // The key has the form "GET /path".
        const int count = ++counts_[request.method + " " + request.path];
        const auto found = replies_.find(request.path);
        // The first request of a method and path is answered normally. Only the second and later
        // ones wait.
        if (stallRepeats_ && count > 1) {
            stall(lock, kForever);
        }
        if (found == replies_.end()) {
            response.status = 404;
            return;
        }
        // The reply is copied because a stall unlocks the mutex and setReply may run meanwhile.
        // The answer uses the reply as it stood here.
        const Reply reply = found->second;
        if (reply.stallSeconds > 0) {
            stall(lock, reply.stallSeconds);
        }
        response.status = reply.status;
        if (reply.lastModified) {
            response.set_header("Last-Modified", *reply.lastModified);
        }
        if (reply.streamedBytes == 0) {
            response.set_content(reply.body, reply.contentType);
            return;
        }
        const std::string path = request.path;
        // The total is reset for each response, so bytesSent reports the latest streamed reply for
        // the path.
        sent_[path] = 0;
        response.set_content_provider(reply.streamedBytes, reply.contentType,
                                      [this, path, piece = std::string(kPiece, 'x')](
                                          std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                          // Each call writes at most one piece, and offset plus
                                          // size becomes the running total. If the client stops
                                          // reading, the write fails and the total stays at the
                                          // last piece that went out.
                                          const std::size_t size = std::min(length, piece.size());
                                          if (!sink.write(piece.data(), size)) {
                                              return false;
                                          }
                                          // The mutex is taken only after the write, so a blocked
                                          // write never holds it. The handler's own lock is
                                          // already gone by the time this provider runs.
                                          std::lock_guard lock(mutex_);
                                          sent_[path] = offset + size;
                                          return true;
                                      });
    };
    server_->Get(".*", handler); // HEAD requests come here too, answered without a body
    port_ = serving_.start(*server_);
}

HelpHostServer::~HelpHostServer() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    // Wakes every stalled handler before stopping, so stop does not wait out their stall time.
    stopping_.notify_all();
    serving_.stop();
}

// While waiting, wait_for unlocks the mutex, so other requests can stall too and the test can
// query. The wait returns early once stopped_ is set.
void HelpHostServer::stall(std::unique_lock<std::mutex>& lock, double seconds) {
    ++stalled_;
    mostStalled_ = std::max(mostStalled_, stalled_);
    stopping_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return stopped_; });
    --stalled_;
}

std::string HelpHostServer::host() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

void HelpHostServer::setReply(const std::string& path, Reply reply) {
    std::lock_guard lock(mutex_);
    replies_[path] = std::move(reply);
}

void HelpHostServer::stallRepeats() {
    std::lock_guard lock(mutex_);
    stallRepeats_ = true;
}

int HelpHostServer::requests(const std::string& method, const std::string& path) const {
    std::lock_guard lock(mutex_);
    const auto found = counts_.find(method + " " + path);
    return found == counts_.end() ? 0 : found->second;
}

std::size_t HelpHostServer::bytesSent(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const auto found = sent_.find(path);
    return found == sent_.end() ? 0 : found->second;
}

int HelpHostServer::stalledNow() const {
    std::lock_guard lock(mutex_);
    return stalled_;
}

int HelpHostServer::mostStalledAtOnce() const {
    std::lock_guard lock(mutex_);
    return mostStalled_;
}

} // namespace promotion_test
