#pragma once
// A loopback stand-in for the maker's message and badge servers, on
// 127.0.0.1 at a port the system picks. It decrypts every POST /api body
// with the key it was given and records the request; replies are scripted
// per method (status, body, or a stall). GET /img/<name> serves pictures
// that can fail their first fetches; GET /api/badge answers the badge client.

#include "platform/net/HttpServerThread.h"

#include <nlohmann/json.hpp>

#include <httplib.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace promotion_test {

using Json = nlohmann::ordered_json;

struct Reply {
    int status = 200;
    std::string body = R"({"error": 0})";
    double stallSeconds = 0; // answers only after this long (or when released or the server stops)
};

struct ReceivedRequest {
    std::string method;     // from the decrypted body
    Json body;              // the decrypted JSON; null when it did not decrypt
    std::string codeHeader; // "vtApplicationCode"
    std::string contentType;
    std::string target;       // path and query as sent
    std::string appParameter; // the badge request's "app"
};

class PromotionServer {
public:
    explicit PromotionServer(std::string key = "0123456789abcdef");
    ~PromotionServer();

    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
    void reply(const std::string& method, Reply reply);
    void badgeReply(Reply reply) { this->reply("badge", std::move(reply)); }
    // The picture is served after `failFirst` fetches that answer with one
    // changed byte (so its checksum fails).
    void setImage(const std::string& name, std::string bytes, int failFirst = 0);
    std::string imageUrl(const std::string& name) const { return baseUrl() + "/img/" + name; }

    std::vector<ReceivedRequest> requests() const;
    std::vector<std::string> methods() const;
    std::vector<ReceivedRequest> requestsFor(const std::string& method) const;
    int imageFetches(const std::string& name) const;
    // The most requests that were held in a stall at the same time.
    int mostStalledAtOnce() const;
    // Answers every request held in a stall now.
    void releaseStalled();

private:
    void answer(const std::string& method, httplib::Response& res);

    std::string key_;
    httplib::Server server_;
    int port_ = 0;
    platform::HttpServerThread serving_;
    mutable std::mutex mutex_;
    std::condition_variable stopping_;
    bool stopped_ = false;
    int stalled_ = 0;
    int mostStalled_ = 0;
    int releases_ = 0;
    std::map<std::string, Reply> replies_;
    std::vector<ReceivedRequest> requests_;
    struct Image {
        std::string bytes;
        int failFirst = 0;
        int fetches = 0;
    };
    std::map<std::string, Image> images_;
};

} // namespace promotion_test
