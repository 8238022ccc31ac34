#pragma once
// An HTTP(S) client on libcurl. Each request runs on one of the client's
// waiting threads, a few at a time; its completion runs later on the main run
// loop, and never after the client is gone (destroying the client aborts what
// is running). A request past the client's waiting bound is refused: its
// completion gets a failure at once. Dispatch::waitUntilIdle() (and a test's
// runUntilIdle()) waits for transfers; at quit they are stopped with every
// waiting thread.
//
// A response says separately whether the exchange completed (the transport
// worked) and whether the status was a success, since some callers look only
// at the former.

#include "platform/net/TransferPool.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

struct HttpRequest {
    std::string method = "GET"; // GET, POST, HEAD or another verb
    std::string url;            // http:// or https://
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<std::uint8_t> body;
    double timeout = 60; // seconds without progress before giving up
    // Asks every cache on the way for a fresh copy.
    bool reloadIgnoringCaches = false;
    // When set, the body is this part of a file, read as it is sent (`body`
    // is ignored): a large upload is streamed, not held.
    struct FilePart {
        std::string path;
        std::uint64_t offset = 0;
        std::uint64_t length = 0;
    };
    std::optional<FilePart> bodyFile;
    // When set, holds the bytes sent plus received so far, for a caller that
    // watches a long transfer for stalls.
    std::shared_ptr<std::atomic<std::uint64_t>> progress;
    // A longer reply body fails the request as a transport failure; 0: no limit.
    std::size_t maxBodyBytes = 0;
};

struct HttpResponse {
    bool completed = false; // a response arrived (any status)
    long status = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<std::uint8_t> body;
    std::string error;     // why it failed: transport, time-out or status
    bool tooLarge = false; // the body passed the request's maxBodyBytes and was cut off there

    // Completed with a 2xx status.
    bool succeeded() const { return completed && status >= 200 && status < 300; }
    // The first header of that name, compared without regard to case.
    std::optional<std::string> header(const std::string& name) const;
    std::string bodyText() const { return std::string(body.begin(), body.end()); }
};

class HttpClient {
public:
    using Completion = std::function<void(const HttpResponse&)>;
    using RequestId = std::uint64_t;

    // Requests that may wait for a free thread; the next one is refused.
    static constexpr std::size_t kMaxWaitingRequests = 32;
    static constexpr const char* kTooManyWaitingError = "too many requests are waiting";

    explicit HttpClient(std::size_t maxConcurrent = 4, std::size_t maxWaiting = kMaxWaitingRequests);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts the request; `completion` runs on the main run loop (with
    // kTooManyWaitingError when refused).
    RequestId send(HttpRequest request, Completion completion);
    // The completion of a cancelled request never runs.
    void cancel(RequestId id);
    void cancelAll();

    // Sends on the calling thread and blocks; for work already off the main thread.
    static HttpResponse sendSynchronously(const HttpRequest& request);
    // The same, given up (as cancelled) soon after `stop` becomes true.
    static HttpResponse sendSynchronously(const HttpRequest& request, const std::atomic<bool>& stop);

    // Blocks until no request is running; their completions may still be
    // waiting on the main run loop.
    void waitUntilTransfersDone();

private:
    struct State;

    std::shared_ptr<State> state_;
    net::TransferPool pool_; // last: joined before the state goes
};

} // namespace platform
