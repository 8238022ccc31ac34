#pragma once
// The main run loop and its clock.
//
// Everything the user sees runs on the main thread through this loop: timers,
// delayed calls (cancellable; equal delays run in the order scheduled) and
// tasks posted from any thread. Product code reads time only through now().
//
// The loop does not block by itself: a driver pumps it. In the application the
// Qt driver (QtRunLoopDriver) wakes it from Qt's event loop on a steady clock;
// in tests a MockClock is advanced by hand (advance(), runUntilIdle()), so a
// 420 s timer costs no real time.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since an arbitrary origin; never goes backwards.
    virtual double now() const = 0;
};

class SteadyClock final : public Clock {
public:
    double now() const override;
};

class RunLoop {
public:
    using Task = std::function<void()>;
    using TimerId = std::uint64_t;
    static constexpr TimerId kNoTimer = 0;

    explicit RunLoop(std::shared_ptr<Clock> clock);
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // The process's main loop. installMain() makes the calling thread the main thread.
    static RunLoop& main();
    static void installMain(std::shared_ptr<Clock> clock);
    // Ends the main loop, its tasks and timers dropped with it (tests; at
    // exit the loop ends with the process's statics).
    static void removeMain();
    static bool hasMain();
    // Posts to the main loop while there is one; false (the task dropped)
    // once it is gone. Safe from any thread at any time, exit included:
    // the way back for threads that may outlive the loop.
    static bool postToMain(Task task);
    // The main loop's time, or 0 while there is none.
    static double mainNow() { return hasMain() ? main().now() : 0.0; }

    double now() const { return clock_->now(); }
    const std::shared_ptr<Clock>& clock() const { return clock_; }
    bool isMainThread() const { return std::this_thread::get_id() == mainThread_; }

    // Safe from any thread; runs on the main thread in posting order.
    void post(Task task);

    // Runs once after `delay` seconds; equal deadlines run in scheduling order.
    TimerId callAfter(double delay, Task task);
    // Runs every `interval` seconds until cancelled.
    TimerId scheduleRepeating(double interval, Task task);
    void cancel(TimerId id);
    bool isScheduled(TimerId id) const;

    // Runs posted tasks and timers that are due now. Returns how many ran.
    std::size_t runDue();
    // Deadline of the earliest timer, on this loop's clock.
    std::optional<double> nextDeadline() const;
    // Posted tasks plus scheduled timers.
    std::size_t pendingCount() const;
    bool hasPostedTasks() const;

    // Called (from any thread) when new work may need an earlier wake-up.
    void setWakeHandler(std::function<void()> handler);

private:
    struct Timer {
        TimerId id;
        double interval; // 0 for one-shot
        Task task;
    };
    using Key = std::pair<double, std::uint64_t>; // deadline, sequence

    TimerId insertTimer(double deadline, double interval, Task task, TimerId reuseId);
    bool runOnePosted();
    bool runOneDueTimer(double dueBy);
    void wake();

    std::shared_ptr<Clock> clock_;
    std::thread::id mainThread_;
    mutable std::mutex mutex_;
    std::deque<Task> posted_;
    std::map<Key, Timer> timers_;
    std::unordered_map<TimerId, Key> timerKeys_;
    std::uint64_t nextSequence_ = 1;
    TimerId nextTimerId_ = 1;
    std::function<void()> wakeHandler_;
};

// Binds a call to a weakly held receiver: the call is skipped once the
// receiver is gone, so no timer or queued task can reach a destroyed object.
template <typename T, typename F> std::function<void()> weakCall(const std::weak_ptr<T>& receiver, F&& fn) {
    return [receiver, fn = std::forward<F>(fn)]() mutable {
        if (auto strong = receiver.lock()) {
            fn(*strong);
        }
    };
}

} // namespace platform
