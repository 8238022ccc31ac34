#pragma once
// A queue of downloads, each of one URL (http://, https:// or file://) into
// one file. The file is written under a temporary name beside its destination
// and renamed into place only when the whole body arrived with a success
// status, so a failed download (connection error, time-out, a status other
// than 2xx, a write error) leaves no file behind. The finished and failed
// handlers run on the main run loop; a cancelled download reports nothing.
// Transfers run on waiting threads, a few at a time; a download past the
// waiting bound fails at once. Dispatch::waitUntilIdle() (and a test's
// runUntilIdle()) waits for them.

#include "platform/net/TransferPool.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

struct DownloadResult {
    std::uint64_t id = 0;
    std::string url;
    std::string destinationPath;
    long status = 0;   // HTTP status; 0 for file: and when nothing came back
    std::string error; // empty when finished
};

class DownloadQueue {
public:
    using Handler = std::function<void(const DownloadResult&)>;
    using RequestId = std::uint64_t;

    // Downloads that may wait for a free thread; the next one fails at once.
    static constexpr std::size_t kMaxWaitingDownloads = 64;
    static constexpr const char* kTooManyWaitingError = "too many downloads are waiting";

    // `timeout`: seconds without progress (or to connect) before a download fails.
    explicit DownloadQueue(double timeout = 60, std::size_t maxConcurrent = 2,
                           std::size_t maxWaiting = kMaxWaitingDownloads);
    ~DownloadQueue(); // cancels what is left and removes its temporary files
    DownloadQueue(const DownloadQueue&) = delete;
    DownloadQueue& operator=(const DownloadQueue&) = delete;

    void setFinishedHandler(Handler handler);
    void setFailedHandler(Handler handler);
    // Runs after a finished or failed handler when no request is left.
    void setQueueFinishedHandler(std::function<void()> handler);

    // Queues a GET of `url` into `destinationPath` (its folder must exist).
    RequestId addRequest(const std::string& url, const std::string& destinationPath);
    // Requests added and not yet reported as finished or failed. A handler
    // already sees its own request left out of this count.
    std::size_t requestsCount() const;
    void cancelAllOperations();

    // Blocks until no download is running; their handlers may still be
    // waiting on the main run loop.
    void waitUntilTransfersDone();

private:
    struct State;

    double timeout_;
    std::shared_ptr<State> state_;
    net::TransferPool pool_; // last: joined before the state goes
};

} // namespace platform
