/*
 * Sends a request and watches it from a repeating timer on the main run loop: the transfer bumps a
 * shared atomic byte counter, check() compares it with the last count seen, and after stallTimeout
 * seconds without change it cancels the request and finishes with kTimedOut. finish() and cancel()
 * clear running_ and stop the timer first, so the completion runs at most once; the client's
 * completion holds the watch strongly, the timer only weakly.
 */
#include "platform/net/WatchedRequest.h"

#include <algorithm>

namespace platform {

std::shared_ptr<WatchedRequest> WatchedRequest::send(const std::shared_ptr<HttpClient>& client,
                                                     HttpRequest request, double stallTimeout,
                                                     HttpClient::Completion completion,
                                                     std::function<void()> progressed) {
    std::shared_ptr<WatchedRequest> watched(new WatchedRequest());
    watched->client_ = client;
    watched->progress_ = std::make_shared<std::atomic<std::uint64_t>>(0);
    // A stall timeout of zero or less means 60 seconds.
    watched->stallTimeout_ = stallTimeout > 0 ? stallTimeout : 60;
    watched->completion_ = std::move(completion);
    watched->progressed_ = std::move(progressed);
    watched->running_ = true;
    watched->lastMoved_ = RunLoop::main().now();
    request.progress = watched->progress_;
    // libcurl's own stall limit stays as a backstop behind the loop's watch.
    request.timeout = std::max(request.timeout, watched->stallTimeout_ + 30);
    std::weak_ptr<WatchedRequest> weak = watched;
    // The completion keeps the watch alive until the request ends.
    watched->id_ = client->send(std::move(request),
                                [watched](const HttpResponse& response) { watched->finish(response); });
    // Polls once a second, or every stallTimeout when that is shorter (0.5 s gives a check every
    // 0.5 s).
    watched->timer_ = RunLoop::main().scheduleRepeating(std::min(1.0, watched->stallTimeout_),
                                                        weakCall(weak, [](WatchedRequest& w) { w.check(); }));
    return watched;
}

WatchedRequest::~WatchedRequest() {
    // The watch can be destroyed when no main loop exists, so the timer is only cancelled while
    // one does.
    if (timer_ != RunLoop::kNoTimer && RunLoop::hasMain()) {
        RunLoop::main().cancel(timer_);
    }
}

void WatchedRequest::cancel() {
    if (!running_) {
        return;
    }
    running_ = false;
    RunLoop::main().cancel(timer_);
    timer_ = RunLoop::kNoTimer;
    if (auto client = client_.lock()) {
        client->cancel(id_); // drops the completion, and with it this watch's keep-alive
    }
    completion_ = nullptr;
    progressed_ = nullptr;
}

void WatchedRequest::check() {
    if (!running_) {
        return;
    }
    const double now = RunLoop::main().now();
    const std::uint64_t seen = progress_->load();
    // Any change in the counter restarts the stall clock; the callback is copied first so it
    // survives a cancel() made from inside it.
    if (seen != lastSeen_) {
        lastSeen_ = seen;
        lastMoved_ = now;
        if (progressed_) {
            auto progressed = progressed_;
            progressed();
        }
        return;
    }
    if (now - lastMoved_ >= stallTimeout_) {
        // Keeps the watch alive through this step: cancelling the client's request drops the
        // completion that may hold the last reference.
        auto self = shared_from_this();
        if (auto client = client_.lock()) {
            client->cancel(id_);
        }
        HttpResponse response;
        response.error = kTimedOut;
        finish(response);
    }
}

void WatchedRequest::finish(const HttpResponse& response) {
    if (!running_) {
        return;
    }
    running_ = false;
    RunLoop::main().cancel(timer_);
    timer_ = RunLoop::kNoTimer;
    // Moved out before it runs, so anything the completion calls meets an empty slot.
    auto completion = std::move(completion_);
    progressed_ = nullptr;
    if (completion) {
        completion(response);
    }
}

} // namespace platform
