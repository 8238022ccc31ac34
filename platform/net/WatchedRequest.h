#pragma once
// A request that gives up when it stalls: while it runs, the main run loop
// looks at how many bytes have moved, and when nothing has moved for
// `stallTimeout` seconds (on the loop's clock, so tests run it on a mock
// clock) the transfer is cancelled and the completion gets a failed
// response with the error kTimedOut. A slow upload that keeps moving is not
// cut off. The completion runs once, on the main run loop; never after
// cancel().

#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpClient.h"

#include <functional>
#include <memory>

namespace platform {

class WatchedRequest : public std::enable_shared_from_this<WatchedRequest> {
public:
    static constexpr const char* kTimedOut = "The request timed out.";

    // `progressed` (optional) runs on the main loop whenever the watch sees
    // bytes moving.
    static std::shared_ptr<WatchedRequest> send(const std::shared_ptr<HttpClient>& client,
                                                HttpRequest request, double stallTimeout,
                                                HttpClient::Completion completion,
                                                std::function<void()> progressed = {});
    ~WatchedRequest();

    void cancel();
    bool isRunning() const { return running_; }

private:
    WatchedRequest() = default;
    void check();
    void finish(const HttpResponse& response);

    std::weak_ptr<HttpClient> client_;
    HttpClient::RequestId id_ = 0;
    std::shared_ptr<std::atomic<std::uint64_t>> progress_;
    std::uint64_t lastSeen_ = 0;
    double lastMoved_ = 0;
    double stallTimeout_ = 0;
    HttpClient::Completion completion_;
    std::function<void()> progressed_;
    RunLoop::TimerId timer_ = RunLoop::kNoTimer;
    bool running_ = false;
};

} // namespace platform
