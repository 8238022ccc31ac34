/*
 * Runs posted tasks and deadline-ordered timers, which a driver pumps through runDue(). Posts from
 * any thread join a deque under the loop's mutex. Timers sit in a map keyed by deadline and
 * sequence, with an index from timer id to key so cancel() can find them. Each step takes one item
 * out under the lock and runs it with the lock released. A static slot owns the process's main
 * loop, and a never-freed entry with its own mutex lets other threads post to it until the loop's
 * destructor clears the entry.
 */
#include "platform/foundation/RunLoop.h"

#include <chrono>
#include <stdexcept>

namespace platform {

double SteadyClock::now() const {
    using namespace std::chrono;
    // Seconds as a double since the steady clock's epoch; only differences between readings carry
    // meaning.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

namespace {
// Owns the main loop; it is destroyed with the other statics at exit, which runs the loop's
// destructor.
std::unique_ptr<RunLoop>& mainSlot() {
    static std::unique_ptr<RunLoop> loop;
    return loop;
}

// What other threads reach the main loop through. Never destroyed: a thread
// may post while the process's statics, the loop among them, are going.
struct MainLoopEntry {
    std::mutex mutex;
    RunLoop* loop = nullptr;
};

MainLoopEntry& mainEntry() {
    static auto* entry = new MainLoopEntry();
    return *entry;
}
} // namespace

RunLoop::RunLoop(std::shared_ptr<Clock> clock)
    : clock_(std::move(clock)), mainThread_(std::this_thread::get_id()) {}

RunLoop::~RunLoop() {
    // Waits for a post under way, so none reaches the loop once it is gone.
    auto& entry = mainEntry();
    std::lock_guard lock(entry.mutex);
    // Only the registered loop clears the entry. When installMain() replaces a main loop, the old
    // loop is destroyed after the entry already points at the new one, so it leaves the entry
    // alone.
    if (entry.loop == this) {
        entry.loop = nullptr;
    }
}

RunLoop& RunLoop::main() {
    auto& loop = mainSlot();
    if (!loop) {
        throw std::logic_error("RunLoop::main() used before installMain()");
    }
    return *loop;
}

void RunLoop::installMain(std::shared_ptr<Clock> clock) {
    // Built here, so its constructor records the calling thread as the main thread.
    auto loop = std::make_unique<RunLoop>(std::move(clock));
    {
        auto& entry = mainEntry();
        std::lock_guard lock(entry.mutex);
        // The entry is set before the slot takes ownership; assigning the slot then destroys any
        // earlier main loop.
        entry.loop = loop.get();
    }
    mainSlot() = std::move(loop);
}

void RunLoop::removeMain() {
    mainSlot().reset();
}

bool RunLoop::postToMain(Task task) {
    auto& entry = mainEntry();
    // The entry's mutex is held across post(), which is what makes the destructor wait; the wake
    // handler therefore also runs under it.
    std::lock_guard lock(entry.mutex);
    if (!entry.loop) {
        return false;
    }
    entry.loop->post(std::move(task));
    return true;
}

bool RunLoop::hasMain() {
    return mainSlot() != nullptr;
}

void RunLoop::post(Task task) {
    {
        std::lock_guard lock(mutex_);
        posted_.push_back(std::move(task));
    }
    // Called after the lock is released because wake() takes mutex_ itself, and the handler may
    // call back into the loop.
    wake();
}

RunLoop::TimerId RunLoop::callAfter(double delay, Task task) {
    // A negative delay is clamped to 0: callAfter(-5, t) gets deadline now() and runs at the next
    // runDue().
    TimerId id = insertTimer(now() + std::max(0.0, delay), 0.0, std::move(task), kNoTimer);
    wake();
    return id;
}

RunLoop::TimerId RunLoop::scheduleRepeating(double interval, Task task) {
    if (interval <= 0) {
        throw std::invalid_argument("repeating timer needs a positive interval");
    }
    // The first run comes one interval after now, not immediately.
    TimerId id = insertTimer(now() + interval, interval, std::move(task), kNoTimer);
    wake();
    return id;
}

RunLoop::TimerId RunLoop::insertTimer(double deadline, double interval, Task task, TimerId reuseId) {
    std::lock_guard lock(mutex_);
    // A rescheduled repeating timer keeps its id, so cancel() and isScheduled() work across its
    // runs; new ids start at 1 and never equal kNoTimer.
    TimerId id = reuseId != kNoTimer ? reuseId : nextTimerId_++;
    // The growing sequence breaks deadline ties, so equal deadlines run in insertion order.
    Key key{deadline, nextSequence_++};
    timers_.emplace(key, Timer{id, interval, std::move(task)});
    timerKeys_[id] = key;
    return id;
}

void RunLoop::cancel(TimerId id) {
    std::lock_guard lock(mutex_);
    auto it = timerKeys_.find(id);
    // Unknown ids and one-shot timers that have already run are ignored.
    if (it == timerKeys_.end()) {
        return;
    }
    timers_.erase(it->second);
    timerKeys_.erase(it);
}

bool RunLoop::isScheduled(TimerId id) const {
    std::lock_guard lock(mutex_);
    return timerKeys_.count(id) != 0;
}

bool RunLoop::runOnePosted() {
    Task task;
    {
        std::lock_guard lock(mutex_);
        if (posted_.empty()) {
            return false;
        }
        task = std::move(posted_.front());
        posted_.pop_front();
    }
    // An empty task still counts as one item run.
    if (task) {
        task();
    }
    return true;
}

bool RunLoop::runOneDueTimer(double dueBy) {
    Timer timer;
    double deadline;
    {
        std::lock_guard lock(mutex_);
        if (timers_.empty() || timers_.begin()->first.first > dueBy) {
            return false;
        }
        auto it = timers_.begin();
        deadline = it->first.first;
        timer = std::move(it->second);
        timers_.erase(it);
        // The id leaves the index here, so during a one-shot task isScheduled() is false for it.
        timerKeys_.erase(timer.id);
    }
    if (timer.interval > 0) {
        // Reschedule before running, so the task may cancel its own timer.
        auto task = timer.task;
        // The next deadline follows the old one, not the current time, so the cadence holds and a
        // late timer catches up. With deadline 10, interval 1 and dueBy 13.5, the timer is
        // reinserted at 11, runs again for 11, 12 and 13 in the same runDue(), and stops at 14.
        insertTimer(deadline + timer.interval, timer.interval, std::move(timer.task), timer.id);
        // The copy runs even if the task cancels its own timer meanwhile.
        if (task) {
            task();
        }
    } else if (timer.task) {
        timer.task();
    }
    return true;
}

std::size_t RunLoop::runDue() {
    std::size_t count = 0;
    // Posted tasks first, then timers that are due; a timer may post more work.
    // Timers count as due against the time at entry, so a repeating timer that
    // runs long cannot keep this call busy for ever.
    const double dueBy = clock_->now();
    for (;;) {
        // runOnePosted() is tried before each timer, so work a timer posts runs before the next
        // timer.
        if (runOnePosted() || runOneDueTimer(dueBy)) {
            ++count;
            continue;
        }
        break;
    }
    return count;
}

std::optional<double> RunLoop::nextDeadline() const {
    std::lock_guard lock(mutex_);
    if (timers_.empty()) {
        return std::nullopt;
    }
    // Only timers count here; posted tasks are due at once and are reported by hasPostedTasks().
    return timers_.begin()->first.first;
}

std::size_t RunLoop::pendingCount() const {
    std::lock_guard lock(mutex_);
    return posted_.size() + timers_.size();
}

bool RunLoop::hasPostedTasks() const {
    std::lock_guard lock(mutex_);
    return !posted_.empty();
}

void RunLoop::setWakeHandler(std::function<void()> handler) {
    std::lock_guard lock(mutex_);
    wakeHandler_ = std::move(handler);
}

void RunLoop::wake() {
    std::function<void()> handler;
    {
        std::lock_guard lock(mutex_);
        // Copied under the lock and called outside it, so the handler may post, schedule or
        // replace itself without deadlock.
        handler = wakeHandler_;
    }
    if (handler) {
        handler();
    }
}

} // namespace platform
