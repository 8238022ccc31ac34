/*
 * Collects named usage events in a bounded queue. Once a session has a secure base URL and a key,
 * it posts them as JSON batches through one HttpClient. A send is triggered three ways: a
 * repeating main-loop timer, the queue reaching a full batch when an event is logged, and a
 * successful batch that leaves another full one. inFlight_ allows one request at a time, and a
 * failed batch goes back to the front of the queue.
 */
#include "platform/services/Analytics.h"

#include "platform/foundation/DateEnvironment.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/net/Url.h"
#include "platform/security/Encoding.h"
#include "platform/security/KeyDerivation.h"

#include <nlohmann/json.hpp>

namespace platform {

namespace {
constexpr const char* kHostSetting = "analyticsHost";
} // namespace

Analytics& Analytics::shared() {
    static Analytics instance;
    return instance;
}

void Analytics::startSession(const std::string& apiKey) {
    const std::string host = Settings::shared().stringForKey(kHostSetting, "");
    // The key travels with every batch: never in clear to another machine.
    const auto base = host.empty() ? std::nullopt : secureServiceBaseUrl(host);
    if (!host.empty() && !base) {
        log("Analytics: analyticsHost must be an https URL (plain http only to this machine)");
    }
    {
        std::lock_guard lock(mutex_);
        started_ = true;
        apiKey_ = apiKey;
        // There is no endpoint when the host is unset or rejected or the key is empty; a valid
        // host with apiKey "" leaves events logged only.
        endpoint_ = !base || apiKey.empty() ? std::string() : urlByAppendingPath(*base, "events");
        // Eight random bytes give a 16-character hex session id. If the generator fails, the id is
        // empty and batches still go out.
        auto id = secureRandomBytes(8);
        sessionId_ = id ? hexString(*id) : std::string();
        // The client is created once; a later startSession reuses it.
        if (!endpoint_.empty() && !client_) {
            client_ = std::make_unique<HttpClient>(1);
        }
    }
    log(endpoint_.empty() ? "Analytics session started (events are logged only)"
                          : "Analytics session started");
    // scheduleFlush returns early without an endpoint or when a timer exists already, so repeated
    // starts do not stack timers.
    scheduleFlush();
}

void Analytics::logEvent(const std::string& name) {
    log("Analytics event: " + name);
    bool full = false;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back({name, DateEnvironment::now().timeIntervalSince1970()});
        // Oldest events go first: with 1000 queued, the 1001st pushes out the earliest.
        while (queue_.size() > kMaxQueued) {
            queue_.pop_front();
        }
        // Reaching 20 queued events asks for a send. sendBatch itself declines when a batch is in
        // flight or nothing is configured.
        full = queue_.size() >= kBatchSize;
    }
    if (full) {
        // Sending starts on the main loop, whatever thread logged (dropped once it is gone).
        RunLoop::postToMain([this] { flush(); });
    }
}

void Analytics::flush() {
    sendBatch();
}

bool Analytics::isSending() const {
    std::lock_guard lock(mutex_);
    return inFlight_;
}

std::size_t Analytics::queuedCount() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void Analytics::reset() {
    std::unique_ptr<HttpClient> client;
    RunLoop::TimerId timer = RunLoop::kNoTimer;
    {
        std::lock_guard lock(mutex_);
        client = std::move(client_);
        queue_.clear();
        apiKey_.clear();
        endpoint_.clear();
        // Clearing started_ and inFlight_ lets a later startSession send again without waiting for
        // a reply that is no longer wanted.
        started_ = inFlight_ = false;
        std::swap(timer, flushTimer_);
    }
    if (timer != RunLoop::kNoTimer && RunLoop::hasMain()) {
        RunLoop::main().cancel(timer);
    }
    // Destroyed outside the lock: it waits for its workers, whose replies take the lock.
    client.reset();
}

void Analytics::scheduleFlush() {
    std::lock_guard lock(mutex_);
    if (endpoint_.empty() || flushTimer_ != RunLoop::kNoTimer || !RunLoop::hasMain()) {
        return;
    }
    flushTimer_ = RunLoop::main().scheduleRepeating(kFlushInterval, [this] { flush(); });
}

void Analytics::sendBatch() {
    HttpRequest request;
    std::deque<Event> batch;
    {
        std::lock_guard lock(mutex_);
        if (!started_ || endpoint_.empty() || inFlight_ || queue_.empty() || !client_) {
            return;
        }
        // At most 20 events come off the front; with 45 queued, 20 go now and 25 stay.
        const std::size_t count = std::min(queue_.size(), kBatchSize);
        batch.assign(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(count));
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(count));
        // The flag is set under the same lock as the removal, so a second flush cannot take an
        // overlapping batch.
        inFlight_ = true;

        nlohmann::ordered_json body;
        body["session"] = sessionId_;
        body["events"] = nlohmann::ordered_json::array();
        for (const auto& e : batch) {
            body["events"].push_back({{"name", e.name}, {"time", e.time}});
        }
        // Event names may hold bytes that are not UTF-8 (a pack title); replace them.
        const std::string text = body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        request.method = "POST";
        request.url = endpoint_;
        request.headers = {{"Content-Type", "application/json"}, {"X-Api-Key", apiKey_}};
        request.body.assign(text.begin(), text.end());
        request.timeout = 30;
    }
    // The reply callback owns the batch so it can be put back on failure. The send is made after
    // the lock is released, because replies take the lock.
    client_->send(std::move(request), [this, batch = std::move(batch)](const HttpResponse& response) mutable {
        batchFinished(std::move(batch), response.succeeded());
    });
}

void Analytics::batchFinished(std::deque<Event> batch, bool succeeded) {
    bool more = false;
    {
        std::lock_guard lock(mutex_);
        inFlight_ = false;
        if (!succeeded) {
            // Kept for the next try, ahead of newer events, within the bound.
            queue_.insert(queue_.begin(), batch.begin(), batch.end());
            while (queue_.size() > kMaxQueued) {
                queue_.pop_front();
            }
        }
        // Only a success chains the next send. After a failure, the timer or the next full batch
        // retries, which avoids a tight retry loop.
        more = succeeded && queue_.size() >= kBatchSize;
    }
    if (!succeeded) {
        log("Analytics events could not be sent; they are kept for the next try");
    }
    if (more) {
        sendBatch();
    }
}

} // namespace platform
