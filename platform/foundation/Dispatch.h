#pragma once
// Dispatch queues: global queues of high, default and background priority
// that share one process-wide thread pool, serial queues that run their work
// one task at a time in FIFO order on that pool (limited queues: a few at a
// time), and the main queue, which posts to the main run loop.
//
// Background work hands its result back with Dispatch::mainQueue().async(),
// never by locking shared state. The pool lives for the whole process; at exit
// it finishes the work already queued (a queued archive write is not lost) and
// joins its threads. Tests wait for queued work with Dispatch::waitUntilIdle(),
// which the test environment's runUntilIdle() calls.

#include <functional>
#include <memory>
#include <string>

namespace platform {

enum class QueuePriority { High, Default, Background };

class DispatchQueue {
public:
    using Task = std::function<void()>;
    virtual ~DispatchQueue() = default;
    virtual void async(Task task) = 0;
};

// The tasks of a serial or limited queue, waiting and running.
struct QueuedTasks;

class SerialQueue final : public DispatchQueue {
public:
    explicit SerialQueue(std::string label, QueuePriority priority = QueuePriority::Default);
    // Work already queued still runs after the queue object is gone.
    ~SerialQueue() override;
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void async(Task task) override;
    const std::string& label() const { return label_; }

private:
    std::string label_;
    std::shared_ptr<QueuedTasks> tasks_;
};

// Starts its work in FIFO order and runs at most `width` tasks at once on the
// pool: work that would take every worker (each task holding memory while it
// runs) leaves the others to the rest of the process.
class LimitedQueue final : public DispatchQueue {
public:
    LimitedQueue(std::string label, std::size_t width, QueuePriority priority = QueuePriority::Default);
    // Work already queued still runs after the queue object is gone.
    ~LimitedQueue() override;
    LimitedQueue(const LimitedQueue&) = delete;
    LimitedQueue& operator=(const LimitedQueue&) = delete;

    void async(Task task) override;
    const std::string& label() const { return label_; }
    std::size_t width() const;

private:
    std::string label_;
    std::shared_ptr<QueuedTasks> tasks_;
};

class Dispatch {
public:
    using Task = DispatchQueue::Task;

    static DispatchQueue& globalQueue(QueuePriority priority);
    // Posts to the main run loop while it exists; once it is gone (at exit)
    // the task is dropped.
    static DispatchQueue& mainQueue();

    // Runs on a thread of its own (counted like queued work by waitUntilIdle).
    static void detachNewThread(Task task);

    // Blocks until no queued, running or detached work is left. Returns true
    // when there was any to wait for. Must not be called from a pool thread.
    static bool waitUntilIdle();
    // The same for queued and running queue work only: threads of their own
    // (network transfers, searches) are not waited for. For quitting, which
    // must finish its own writes without waiting on a stalled server.
    static bool waitUntilQueuesIdle();
    // Queued plus running tasks, detached threads included.
    static std::size_t pendingCount();
};

} // namespace platform
