#pragma once
// The library's first frame waits on the font database and on the pictures
// of its bars, panels and notebook cells. The launch loads them on a thread
// of their own while the splash shows, before the main thread reads the
// notebooks; both caches are shared between threads, so building the screen
// then finds them ready. The thread then posts the main thread's own font
// lookups to its loop, as the toolkit keeps those per thread. A picture left
// out here is only loaded later, on the main thread.

#include <functional>
#include <memory>
#include <vector>

namespace scribora {

// Steps run in order on a waiting thread, once; the quit asks them to stop
// before the next step, as a step cannot be stopped.
class LibraryWarmUp {
public:
    using Step = std::function<void()>;

    // Seconds the quit waits for it before it saves.
    static constexpr double kQuitWait = 1;
    // Seconds the exit waits for a step still running, once the saves are done.
    static constexpr double kExitWait = 10;

    explicit LibraryWarmUp(std::vector<Step> steps);

    // Starts the steps; once, later calls do nothing.
    void start();
    // Asks it to stop before its next step and waits at most `seconds` of
    // real time for the step running; true when it has ended (or never
    // started).
    bool finish(double seconds);

private:
    struct State;
    std::shared_ptr<State> state_;
};

// The application's warm-up of the first frame: started once per process,
// returning at once.
void startLibraryWarmUp();
// At quit, before saving: its finish(kQuitWait).
bool finishLibraryWarmUp();
// At the very end, before the toolkit goes: the toolkit's font database and
// image readers must outlive a step still running. Waits kExitWait at most;
// false when the step still runs.
bool waitForLibraryWarmUpEnd();

} // namespace scribora
