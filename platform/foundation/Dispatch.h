#pragma once
// Dispatch queues: global queues of high, default and background priority
// that share one process-wide thread pool, serial queues that run their work
// one task at a time in FIFO order on that pool (limited queues: a few at a
// time), and the main queue, which posts to the main run loop. Beside them,
// waiting threads: a thread of its own for work that waits on the outside
// world. docs/threads.md says which to use when.
//
// Background work hands its result back with Dispatch::mainQueue().async(),
// never by locking shared state. The pool lives for the whole process; at exit
// it finishes the work already queued (a queued archive write is not lost) and
// joins its threads; waiting threads are stopped first, then joined. Tests
// wait for queued work with Dispatch::waitUntilIdle(), which the test
// environment's runUntilIdle() calls.

#include <atomic>
#include <cstddef>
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

// Whether waitUntilIdle() waits for a waiting thread. NotWaited is for a
// thread that waits on the user, such as a program that stays while the
// browser it started runs.
enum class IdleWait { Waited, NotWaited };

class Dispatch {
public:
    using Task = DispatchQueue::Task;

    // Waiting threads running at once; a start past that waits its turn.
    static constexpr std::size_t kMaxWaitingThreads = 64;
    // Starts that wait for a waiting thread; a start past that is refused.
    static constexpr std::size_t kMaxWaitingStarts = 64;

    static DispatchQueue& globalQueue(QueuePriority priority);
    // Posts to the main run loop while it exists; once it is gone (at exit)
    // the task is dropped.
    static DispatchQueue& mainQueue();

    // Runs on a waiting thread: a thread of its own for work that waits on
    // the outside world (a transfer, a child process) or that a newer request
    // cancels (a search). Past kMaxWaitingThreads running, the task waits, in
    // order, for one of them to end; the caller never waits. Past
    // kMaxWaitingStarts waiting, it is refused: false, logged, and the task
    // never runs, so the caller answers its own caller.
    [[nodiscard]] static bool startWaitingThread(Task task, IdleWait idle = IdleWait::Waited);
    // At quit: the waiting threads' work gives up (transfers on their own,
    // other work where it checks waitingThreadsStopped(), a cancel flag or
    // pauses), so none holds the exit. False lets them run again.
    static void setWaitingThreadsStopped(bool stopped);
    static bool waitingThreadsStopped();
    // A cancel flag for work on a waiting thread that the stop above also
    // raises (set at once when the threads are stopped already).
    static std::shared_ptr<std::atomic<bool>> makeCancelFlag();
    // For a waiting thread that polls: sleeps `seconds`, or less when the
    // waiting threads are stopped meanwhile; false once they are.
    static bool pauseWaitingThread(double seconds);

    // Blocks until no queued or running work is left, waiting threads
    // included (but those started NotWaited). Returns true when there was any
    // to wait for. Must not be called from a pool thread.
    static bool waitUntilIdle();
    // The same for queued and running queue work only: waiting threads
    // (network transfers, searches) are not waited for. For quitting, which
    // must finish its own writes without waiting on a stalled server.
    static bool waitUntilQueuesIdle();
    // Queued plus running tasks, every waiting thread included.
    static std::size_t pendingCount();
};

} // namespace platform
