/*
 * Runs a loopback HTTP server for the promotion client. POST /api bodies are decrypted with
 * AES-128-ECB using the construction key, parsed as JSON and recorded with their method. GET
 * /api/badge is recorded as method "badge". Both answer through answer(), which applies the
 * scripted Reply for the method. GET /img/<name> serves stored images and can corrupt their first
 * fetches. All handlers and test queries share one mutex, and stalled answers wait on a condition
 * variable that releaseStalled and the destructor wake.
 */
#include "tests/promotion/PromotionServer.h"

#include "platform/security/Aes128.h"

#include <algorithm>
#include <chrono>

namespace promotion_test {

PromotionServer::PromotionServer(std::string key) : key_(std::move(key)) {
    server_.Post("/api", [this](const httplib::Request& req, httplib::Response& res) {
        ReceivedRequest received;
        received.codeHeader = req.get_header_value("vtApplicationCode");
        received.contentType = req.get_header_value("Content-Type");
        received.target = req.target;
        // A body that does not decrypt leaves body null and method empty. It is still recorded,
        // and answered with the reply scripted for the empty method or the default one.
        auto plain =
            platform::aes128EcbDecrypt(platform::bytesOf(req.body), *platform::aes128KeyFromText(key_));
        if (plain) {
            // With exceptions off, invalid JSON yields a discarded value instead of throwing. The
            // is_object check then keeps method empty.
            received.body = Json::parse(plain->begin(), plain->end(), nullptr, false);
            if (received.body.is_object() && received.body.contains("method")) {
                received.method = received.body["method"].get<std::string>();
            }
        }
        {
            std::lock_guard lock(mutex_);
            // Recorded before answering, so a request held in a stall already shows in requests().
            requests_.push_back(received);
        }
        answer(received.method, res);
    });
    server_.Get("/api/badge", [this](const httplib::Request& req, httplib::Response& res) {
        ReceivedRequest received;
        received.method = "badge";
        received.target = req.target;
        // The badge client's "app" query parameter is kept for the test to check.
        received.appParameter = req.get_param_value("app");
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(received);
        }
        answer("badge", res);
    });
    server_.Get(R"(/img/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        // matches[1] is the name after "/img/".
        auto it = images_.find(req.matches[1]);
        if (it == images_.end()) {
            res.status = 404;
            return;
        }
        Image& image = it->second;
        std::string bytes = image.bytes;
        // With failFirst 2, fetches 0 and 1 get bits of their middle byte flipped and the third is
        // intact. An empty image is always served as it is.
        if (image.fetches++ < image.failFirst && !bytes.empty()) {
            bytes[bytes.size() / 2] ^= 0x5A;
        }
        res.set_content(bytes, "image/png");
    });
    port_ = serving_.start(server_);
}

PromotionServer::~PromotionServer() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    stopping_.notify_all();
    serving_.stop();
}

void PromotionServer::answer(const std::string& method, httplib::Response& res) {
    // A method with no script gets the default Reply: status 200 and the default body.
    Reply reply;
    {
        std::unique_lock lock(mutex_);
        if (auto it = replies_.find(method); it != replies_.end()) {
            reply = it->second;
        }
        if (reply.stallSeconds > 0) {
            mostStalled_ = std::max(mostStalled_, ++stalled_);
            // The release count is snapshotted so the wait ends at the next releaseStalled.
            // Releases made before this request arrived do not count.
            const int releases = releases_;
            // The wait unlocks the mutex, so several requests can stall at once and the test can
            // release them. Without a release or a stop, the wait ends after stallSeconds.
            stopping_.wait_for(lock, std::chrono::duration<double>(reply.stallSeconds),
                               [&] { return stopped_ || releases_ != releases; });
            --stalled_;
        }
    }
    // The response is filled outside the lock.
    res.status = reply.status;
    res.set_content(reply.body, "application/json");
}

void PromotionServer::releaseStalled() {
    {
        std::lock_guard lock(mutex_);
        // A counter rather than a flag, so every request stalled now sees a change while requests
        // stalling later wait afresh.
        ++releases_;
    }
    stopping_.notify_all();
}

void PromotionServer::reply(const std::string& method, Reply reply) {
    std::lock_guard lock(mutex_);
    replies_[method] = std::move(reply);
}

void PromotionServer::setImage(const std::string& name, std::string bytes, int failFirst) {
    std::lock_guard lock(mutex_);
    images_[name] = Image{std::move(bytes), failFirst, 0};
}

std::vector<ReceivedRequest> PromotionServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

// Methods come in arrival order, and a request that did not decrypt shows as an empty string.
std::vector<std::string> PromotionServer::methods() const {
    std::vector<std::string> names;
    for (const auto& request : requests()) {
        names.push_back(request.method);
    }
    return names;
}

std::vector<ReceivedRequest> PromotionServer::requestsFor(const std::string& method) const {
    std::vector<ReceivedRequest> found;
    for (const auto& request : requests()) {
        if (request.method == method) {
            found.push_back(request);
        }
    }
    return found;
}

int PromotionServer::mostStalledAtOnce() const {
    std::lock_guard lock(mutex_);
    return mostStalled_;
}

int PromotionServer::imageFetches(const std::string& name) const {
    std::lock_guard lock(mutex_);
    auto it = images_.find(name);
    return it == images_.end() ? 0 : it->second.fetches;
}

} // namespace promotion_test
