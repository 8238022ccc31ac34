/*
 * Downloads URLs into files on pool threads and reports each result on the main run loop.
 * addRequest registers a cancel flag under a new id. A worker then writes the body into a mkstemp
 * file beside the destination, removes it on any failure, and posts the result. On the main loop,
 * State::deliver renames the file into place and calls the finished or failed handler. Workers
 * hold State only weakly, and the pending map alone decides whether a result is still wanted.
 */
#include "platform/net/DownloadQueue.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/CurlTransfer.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The comparison ignores case, so "FILE:/tmp/x" counts; a text shorter than five characters never
// matches.
bool isFileUrl(const std::string& url) {
    return url.size() >= 5 && strncasecmp(url.c_str(), "file:", 5) == 0;
}

} // namespace

struct DownloadQueue::State {
    struct Pending {
        // The worker and this entry share the flag; the worker checks it before it starts and
        // passes it to performTransfer as the stop flag.
        std::shared_ptr<std::atomic<bool>> cancelled;
    };

    std::mutex mutex;
    RequestId nextId = 1;
    std::map<RequestId, Pending> pending;
    std::set<std::string> tempFiles; // written, waiting for their rename on the main loop
    bool alive = true;               // main thread only
    Handler finished;                // handlers: main thread only
    Handler failed;
    std::function<void()> queueFinished;

    // Removes temporary files whose rename never happened, such as one whose result was still
    // posted when the queue went away.
    ~State() {
        for (const auto& path : tempFiles) {
            ::unlink(path.c_str());
        }
    }

    void forgetTemp(const std::string& path) {
        std::lock_guard lock(mutex);
        tempFiles.erase(path);
    }

    // On the main loop: moves a finished download into place and reports it.
    void deliver(RequestId id, DownloadResult result, const std::string& tempPath) {
        // Erasing under the lock decides ownership: a request cancelled before this runs is no
        // longer pending, so its file is discarded and no handler runs.
        bool wanted;
        {
            std::lock_guard lock(mutex);
            wanted = pending.erase(id) == 1;
        }
        if (!wanted) {
            if (!tempPath.empty()) {
                ::unlink(tempPath.c_str());
                forgetTemp(tempPath);
            }
            return;
        }
        if (!tempPath.empty()) {
            if (::rename(tempPath.c_str(), result.destinationPath.c_str()) != 0) {
                result.error = "cannot write " + result.destinationPath + ": " + std::strerror(errno);
                ::unlink(tempPath.c_str());
            }
            forgetTemp(tempPath);
        }
        // Copies, as a handler may replace the handlers or destroy the queue.
        Handler handler = result.error.empty() ? finished : failed;
        if (handler) {
            handler(result);
        }
        // This is copied for the same reason as the handler; alive is false once the destructor
        // has begun, so a dying queue never reports itself finished.
        auto whenEmpty = queueFinished;
        bool empty;
        {
            std::lock_guard lock(mutex);
            empty = pending.empty();
        }
        if (alive && empty && whenEmpty) {
            whenEmpty();
        }
    }
};

DownloadQueue::DownloadQueue(double timeout, std::size_t maxConcurrent, std::size_t maxWaiting)
    : timeout_(timeout), state_(std::make_shared<State>()), pool_(maxConcurrent, maxWaiting) {}

DownloadQueue::~DownloadQueue() {
    // alive is cleared first, then cancelling empties pending, so deliver drops any result already
    // posted.
    state_->alive = false;
    cancelAllOperations();
}

void DownloadQueue::setFinishedHandler(Handler handler) {
    state_->finished = std::move(handler);
}

void DownloadQueue::setFailedHandler(Handler handler) {
    state_->failed = std::move(handler);
}

void DownloadQueue::setQueueFinishedHandler(std::function<void()> handler) {
    state_->queueFinished = std::move(handler);
}

DownloadQueue::RequestId DownloadQueue::addRequest(const std::string& url,
                                                   const std::string& destinationPath) {
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    RequestId id;
    {
        std::lock_guard lock(state_->mutex);
        id = state_->nextId++;
        state_->pending[id] = State::Pending{cancelled};
    }
    // Weak, so neither the worker nor a posted result keeps State alive after the queue is gone.
    std::weak_ptr<State> weakState = state_;
    const std::atomic<bool>* stopping = &pool_.stopping();
    const double timeout = timeout_;
    const bool queued = pool_.submit([id, url, destinationPath, cancelled, weakState, stopping, timeout] {
        DownloadResult result;
        result.id = id;
        result.url = url;
        result.destinationPath = destinationPath;
        std::string tempPath;

        // When nothing is posted, no deliver will run, so the temporary file is removed here.
        auto report = [&] {
            const bool posted = !cancelled->load() && !stopping->load() &&
                                RunLoop::postToMain([weakState, id, result, tempPath]() mutable {
                                    if (auto state = weakState.lock()) {
                                        state->deliver(id, std::move(result), tempPath);
                                    }
                                });
            if (!posted && !tempPath.empty()) {
                ::unlink(tempPath.c_str());
                if (auto state = weakState.lock()) {
                    state->forgetTemp(tempPath);
                }
            }
        };

        // A request cancelled while it waited for a thread ends without a file or a report.
        if (cancelled->load()) {
            return;
        }
        std::filesystem::path target(destinationPath);
        // Example: "/data/a.pdf" gives "/data/.a.pdf.download-XXXXXX", a hidden name in the same
        // folder; mkstemp replaces the Xs in place.
        std::string pattern =
            (target.parent_path() / ("." + target.filename().string() + ".download-XXXXXX")).string();
        int fd = ::mkstemp(pattern.data());
        std::FILE* file = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
        if (!file) {
            result.error = "cannot write " + destinationPath + ": " + std::strerror(errno);
            if (fd >= 0) {
                ::close(fd);
                ::unlink(pattern.c_str());
            }
            report();
            return;
        }
        tempPath = pattern;
        // The file is listed so that State's destructor removes it if the queue goes before the
        // rename.
        if (auto state = weakState.lock()) {
            std::lock_guard lock(state->mutex);
            state->tempFiles.insert(tempPath);
        }

        net::TransferOptions transfer;
        transfer.url = url;
        transfer.timeout = timeout;
        // Only downloads allow file: URLs; the transfer still keeps redirects on http and https.
        transfer.allowFile = true;
        net::BodySink sink;
        sink.file = file;
        auto outcome = net::performTransfer(transfer, sink, *cancelled, stopping);
        // fclose flushes buffered data, so a failed close can mean an incomplete file even after a
        // finished transfer.
        bool closed = std::fclose(file) == 0;
        result.status = outcome.status;

        if (!outcome.completed) {
            result.error = outcome.error;
        } else if (!closed) {
            result.error = "cannot write " + destinationPath;
        } else if (!(outcome.status == 0 ? isFileUrl(url) : net::isSuccessStatus(outcome.status))) {
            result.error = "HTTP status " + std::to_string(outcome.status);
        }
        // Clearing tempPath makes deliver attempt no rename.
        if (!result.error.empty()) {
            ::unlink(tempPath.c_str());
            if (auto state = weakState.lock()) {
                state->forgetTemp(tempPath);
            }
            tempPath.clear();
        }
        report();
    });
    // A refused request is still reported on the main loop through deliver, which removes it from
    // pending.
    if (!queued) {
        log("Download queue: too many downloads are waiting; a download is refused");
        DownloadResult refused;
        refused.id = id;
        refused.url = url;
        refused.destinationPath = destinationPath;
        refused.error = kTooManyWaitingError;
        RunLoop::main().post([weakState = std::move(weakState), id, refused]() mutable {
            if (auto state = weakState.lock()) {
                state->deliver(id, std::move(refused), "");
            }
        });
    }
    return id;
}

std::size_t DownloadQueue::requestsCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->pending.size();
}

// Flags are set before the map is cleared, so running transfers abort and already posted results
// find their id gone.
void DownloadQueue::cancelAllOperations() {
    std::lock_guard lock(state_->mutex);
    for (auto& [id, pending] : state_->pending) {
        pending.cancelled->store(true);
    }
    state_->pending.clear();
}

void DownloadQueue::waitUntilTransfersDone() {
    pool_.waitUntilIdle();
}

} // namespace platform
