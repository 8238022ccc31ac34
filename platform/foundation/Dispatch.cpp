#include "platform/foundation/Dispatch.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

namespace {

void runGuarded(const DispatchQueue::Task& task) {
    try {
        if (task) {
            task();
        }
    } catch (const std::exception& error) {
        // A worker thread must survive a failing task, or every later task is lost.
        log(std::string("Uncaught exception in dispatched work: ") + error.what());
    } catch (...) {
        log("Uncaught exception in dispatched work");
    }
}

// The process-wide pool behind every global and serial queue.
class ThreadPool {
public:
    static ThreadPool& shared() {
        static ThreadPool pool;
        return pool;
    }

    void enqueue(QueuePriority priority, DispatchQueue::Task task) {
        {
            std::lock_guard lock(mutex_);
            queues_[static_cast<std::size_t>(priority)].push_back(std::move(task));
            growLocked();
        }
        workAvailable_.notify_one();
    }

    bool startWaiting(DispatchQueue::Task task, IdleWait idle) {
        std::lock_guard lock(mutex_);
        reapFinishedThreadsLocked();
        const bool full = waitingRunning_ >= Dispatch::kMaxWaitingThreads;
        if (full && waitingStarts_.size() >= Dispatch::kMaxWaitingStarts) {
            return false;
        }
        if (idle == IdleWait::Waited) {
            ++waitingWaited_;
        }
        if (full) {
            waitingStarts_.push_back({std::move(task), idle});
            return true;
        }
        ++waitingRunning_;
        auto& slot = waitingThreads_.emplace_back();
        slot.thread = std::thread([this, first = WaitingStart{std::move(task), idle}, &slot]() mutable {
            runWaiting(std::move(first), slot);
        });
        return true;
    }

    void setWaitingStopped(bool stopped) {
        std::vector<std::shared_ptr<std::atomic<bool>>> raised;
        {
            std::lock_guard lock(mutex_);
            waitingStopped_ = stopped;
            if (stopped) {
                for (const auto& weak : cancelFlags_) {
                    if (auto flag = weak.lock()) {
                        raised.push_back(std::move(flag));
                    }
                }
                cancelFlags_.clear();
            }
        }
        for (const auto& flag : raised) {
            flag->store(true);
        }
        waitingStoppedChanged_.notify_all();
    }

    std::shared_ptr<std::atomic<bool>> makeCancelFlag() {
        auto flag = std::make_shared<std::atomic<bool>>(false);
        std::lock_guard lock(mutex_);
        if (waitingStopped_) {
            flag->store(true);
            return flag;
        }
        std::erase_if(cancelFlags_, [](const auto& weak) { return weak.expired(); });
        cancelFlags_.push_back(flag);
        return flag;
    }

    bool waitingStopped() const { return waitingStopped_.load(); }

    bool pauseWaiting(double seconds) {
        std::unique_lock lock(mutex_);
        waitingStoppedChanged_.wait_for(lock, std::chrono::duration<double>(seconds),
                                        [this] { return waitingStopped_.load(); });
        return !waitingStopped_;
    }

    bool waitUntilIdle() {
        std::unique_lock lock(mutex_);
        if (isIdleLocked()) {
            return false;
        }
        idle_.wait(lock, [this] { return isIdleLocked(); });
        reapFinishedThreadsLocked();
        return true;
    }

    bool waitUntilQueuesIdle() {
        std::unique_lock lock(mutex_);
        if (queuesIdleLocked()) {
            return false;
        }
        idle_.wait(lock, [this] { return queuesIdleLocked(); });
        return true;
    }

    std::size_t pendingCount() {
        std::lock_guard lock(mutex_);
        std::size_t count = running_ + waitingRunning_ + waitingStarts_.size();
        for (const auto& queue : queues_) {
            count += queue.size();
        }
        return count;
    }

private:
    struct WaitingThread {
        std::thread thread;
        bool finished = false;
    };

    struct WaitingStart {
        DispatchQueue::Task task;
        IdleWait idle = IdleWait::Waited;
    };

    ThreadPool() {
        // Make sure the main loop's storage outlives the pool: work finishing
        // at exit may still post its reply.
        RunLoop::hasMain();
    }

    // At exit: queued work still runs (a queued file write is not lost), then
    // the threads are joined. Waiting threads are stopped first, so that none
    // waits on the outside world here.
    ~ThreadPool() {
        setWaitingStopped(true);
        std::vector<std::thread> workers;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            workers.swap(workers_);
        }
        workAvailable_.notify_all();
        const auto self = std::this_thread::get_id();
        auto finish = [self](std::thread& thread) {
            if (!thread.joinable()) {
                return;
            }
            // exit() called from inside a task must not join its own thread.
            if (thread.get_id() == self) {
                thread.detach();
            } else {
                thread.join();
            }
        };
        for (auto& worker : workers) {
            finish(worker);
        }
        // Until none is left: a waiting thread may still start another.
        for (;;) {
            std::list<WaitingThread> remaining;
            {
                std::lock_guard lock(mutex_);
                remaining.swap(waitingThreads_);
            }
            if (remaining.empty()) {
                break;
            }
            for (auto& slot : remaining) {
                finish(slot.thread);
            }
        }
    }

    // The threads start as work asks for them, one at a time, and a new one
    // starts the next: the thread that queues work pays for one start at
    // most, never for the whole pool.
    void growLocked() {
        if (stopping_ || starting_ > 0 || workers_.size() >= maximumWorkers_ || queuedLocked() <= waiting_) {
            return;
        }
        ++starting_;
        workers_.emplace_back([this] { work(); });
    }

    void work() {
        {
            std::lock_guard lock(mutex_);
            --starting_;
        }
        for (;;) {
            DispatchQueue::Task task;
            {
                std::unique_lock lock(mutex_);
                ++waiting_;
                workAvailable_.wait(lock, [this] { return stopping_ || hasQueuedLocked(); });
                --waiting_;
                if (!hasQueuedLocked()) {
                    return; // stopping and drained
                }
                for (auto& queue : queues_) {
                    if (!queue.empty()) {
                        task = std::move(queue.front());
                        queue.pop_front();
                        break;
                    }
                }
                ++running_;
                growLocked();
            }
            runGuarded(task);
            task = nullptr; // release captures before counting the task as done
            std::lock_guard lock(mutex_);
            --running_;
            if (queuesIdleLocked()) {
                idle_.notify_all();
            }
        }
    }

    std::size_t queuedLocked() const {
        std::size_t count = 0;
        for (const auto& queue : queues_) {
            count += queue.size();
        }
        return count;
    }

    bool hasQueuedLocked() const {
        return std::any_of(queues_.begin(), queues_.end(), [](const auto& queue) { return !queue.empty(); });
    }

    // One waiting thread's life: its task, then the starts that waited for
    // a free thread, in order.
    void runWaiting(WaitingStart current, WaitingThread& slot) {
        for (;;) {
            runGuarded(current.task);
            current.task = nullptr; // release captures before counting the task as done
            std::lock_guard lock(mutex_);
            if (current.idle == IdleWait::Waited) {
                --waitingWaited_;
            }
            idle_.notify_all();
            if (waitingStarts_.empty()) {
                slot.finished = true;
                --waitingRunning_;
                return;
            }
            current = std::move(waitingStarts_.front());
            waitingStarts_.pop_front();
        }
    }

    bool queuesIdleLocked() const { return running_ == 0 && !hasQueuedLocked(); }
    bool isIdleLocked() const { return queuesIdleLocked() && waitingWaited_ == 0; }

    void reapFinishedThreadsLocked() {
        for (auto it = waitingThreads_.begin(); it != waitingThreads_.end();) {
            if (it->finished) {
                it->thread.join(); // it has already left its task; this returns at once
                it = waitingThreads_.erase(it);
            } else {
                ++it;
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable workAvailable_;
    std::condition_variable idle_;
    std::array<std::deque<DispatchQueue::Task>, 3> queues_; // by QueuePriority, highest first
    std::size_t running_ = 0;
    std::size_t waiting_ = 0;  // workers waiting for a task
    std::size_t starting_ = 0; // workers started but not waiting yet
    // A worker more than the cores: work that takes one on every core (an
    // export's encoders) still leaves one to the rest of the process.
    const std::size_t maximumWorkers_ = std::max(4u, std::thread::hardware_concurrency() + 1);
    bool stopping_ = false;
    std::vector<std::thread> workers_;
    // Waiting threads: running, their starts waiting for a free thread, and
    // of both the ones waitUntilIdle waits for.
    std::size_t waitingRunning_ = 0;
    std::deque<WaitingStart> waitingStarts_;
    std::size_t waitingWaited_ = 0;
    std::atomic<bool> waitingStopped_{false};
    std::condition_variable waitingStoppedChanged_;
    // The cancel flags the stop raises; the ones whose work is over expire.
    std::vector<std::weak_ptr<std::atomic<bool>>> cancelFlags_;
    std::list<WaitingThread> waitingThreads_;
};

class GlobalQueue final : public DispatchQueue {
public:
    explicit GlobalQueue(QueuePriority priority) : priority_(priority) {}
    void async(Task task) override { ThreadPool::shared().enqueue(priority_, std::move(task)); }

private:
    QueuePriority priority_;
};

class MainQueue final : public DispatchQueue {
public:
    void async(Task task) override { RunLoop::postToMain(std::move(task)); }
};

} // namespace

struct QueuedTasks {
    std::mutex mutex;
    std::deque<DispatchQueue::Task> tasks;
    std::size_t running = 0; // drains on the pool
    std::size_t width = 1;
    QueuePriority priority = QueuePriority::Default;

    void add(const std::shared_ptr<QueuedTasks>& self, DispatchQueue::Task task) {
        std::lock_guard lock(mutex);
        tasks.push_back(std::move(task));
        if (running < width) {
            ++running;
            ThreadPool::shared().enqueue(priority, [self] { drain(self); });
        }
    }

    // Runs one task per turn on the pool, so a long queue does not hold a
    // worker away from other queues; a turn that finds no task left ends
    // its drain (another drain may have taken the last one).
    static void drain(const std::shared_ptr<QueuedTasks>& self) {
        DispatchQueue::Task task;
        {
            std::lock_guard lock(self->mutex);
            if (self->tasks.empty()) {
                --self->running;
                return;
            }
            task = std::move(self->tasks.front());
            self->tasks.pop_front();
        }
        runGuarded(task);
        task = nullptr;
        ThreadPool::shared().enqueue(self->priority, [self] { drain(self); });
    }
};

SerialQueue::SerialQueue(std::string label, QueuePriority priority)
    : label_(std::move(label)), tasks_(std::make_shared<QueuedTasks>()) {
    tasks_->priority = priority;
}

SerialQueue::~SerialQueue() = default;

void SerialQueue::async(Task task) {
    tasks_->add(tasks_, std::move(task));
}

LimitedQueue::LimitedQueue(std::string label, std::size_t width, QueuePriority priority)
    : label_(std::move(label)), tasks_(std::make_shared<QueuedTasks>()) {
    tasks_->width = std::max<std::size_t>(1, width);
    tasks_->priority = priority;
}

LimitedQueue::~LimitedQueue() = default;

void LimitedQueue::async(Task task) {
    tasks_->add(tasks_, std::move(task));
}

std::size_t LimitedQueue::width() const {
    return tasks_->width;
}

DispatchQueue& Dispatch::globalQueue(QueuePriority priority) {
    static GlobalQueue high(QueuePriority::High);
    static GlobalQueue normal(QueuePriority::Default);
    static GlobalQueue background(QueuePriority::Background);
    switch (priority) {
    case QueuePriority::High:
        return high;
    case QueuePriority::Background:
        return background;
    case QueuePriority::Default:
        break;
    }
    return normal;
}

DispatchQueue& Dispatch::mainQueue() {
    static MainQueue queue;
    return queue;
}

bool Dispatch::startWaitingThread(Task task, IdleWait idle) {
    if (!ThreadPool::shared().startWaiting(std::move(task), idle)) {
        log("Dispatch: too many starts wait for a waiting thread; one is refused");
        return false;
    }
    return true;
}

std::shared_ptr<std::atomic<bool>> Dispatch::makeCancelFlag() {
    return ThreadPool::shared().makeCancelFlag();
}

void Dispatch::setWaitingThreadsStopped(bool stopped) {
    ThreadPool::shared().setWaitingStopped(stopped);
}

bool Dispatch::waitingThreadsStopped() {
    return ThreadPool::shared().waitingStopped();
}

bool Dispatch::pauseWaitingThread(double seconds) {
    return ThreadPool::shared().pauseWaiting(seconds);
}

bool Dispatch::waitUntilIdle() {
    return ThreadPool::shared().waitUntilIdle();
}

bool Dispatch::waitUntilQueuesIdle() {
    return ThreadPool::shared().waitUntilQueuesIdle();
}

std::size_t Dispatch::pendingCount() {
    return ThreadPool::shared().pendingCount();
}

} // namespace platform
