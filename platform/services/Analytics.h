#pragma once
// The usage-analytics client. Every event is written to the console log; when
// the session was started with a key and the "analyticsHost" setting names a
// server, events are also sent there in batches (JSON over HTTP POST to
// <host>/events) from the network client's workers. A batch that fails is
// kept and sent again with the next one; the queue is bounded, oldest first
// out. The key travels in a request header and is never logged.

#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpClient.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace platform {

class Analytics {
public:
    static Analytics& shared();

    // Starts the session. Events logged before it are kept for the first batch.
    void startSession(const std::string& apiKey);
    // Safe from any thread.
    void logEvent(const std::string& name);
    // Sends what is queued now (when a server is configured and none is in flight).
    void flush();

    bool isSending() const;
    std::size_t queuedCount() const;
    // Forgets the session and the queue (tests).
    void reset();

    static constexpr std::size_t kBatchSize = 20;
    static constexpr double kFlushInterval = 30;
    static constexpr std::size_t kMaxQueued = 1000;

private:
    struct Event {
        std::string name;
        double time; // seconds since 1970
    };

    void scheduleFlush();
    void sendBatch();
    void batchFinished(std::deque<Event> batch, bool succeeded);

    mutable std::mutex mutex_;
    std::deque<Event> queue_;
    std::string apiKey_;
    std::string endpoint_;
    std::string sessionId_;
    bool started_ = false;
    bool inFlight_ = false;
    RunLoop::TimerId flushTimer_ = RunLoop::kNoTimer;
    std::unique_ptr<HttpClient> client_;
};

// The plain log call every subsystem uses for its usage events.
inline void logAnalyticsEvent(const std::string& name) {
    Analytics::shared().logEvent(name);
}

} // namespace platform
