// Selecting a store pack of 40 papers: the main thread's share of the work
// from the selection to the grid's reload, and the time until a frame shows
// the papers, both against decoding the 40 thumbnails on one thread. And a
// frame of the welcome guide while a finger swipes it, at scale 2, against
// a frame of the guide standing still.

#include "bench/support/BenchCategory.h"
#include "model/FilesUtils.h"
#include "model/InAppObject.h"
#include "model/NotesManager.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TouchSimulator.h"
#include "platform/ui/Window.h"
#include "shell/CommonViewController.h"
#include "shell/PopoverManager.h"
#include "shell/StoreVC.h"
#include "shell/Tutorial.h"
#include "tests/support/TestEnvironment.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <filesystem>

namespace {

using Clock = std::chrono::steady_clock;
using scribora::FilesUtils;

// The number of papers made in the bench category, and the size the grid must reach after each
// selection.
constexpr int kPapers = 40;

// Wall-clock seconds elapsed since `from`.
double seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// Processor time of the calling thread only.
double threadSeconds() {
    // CLOCK_THREAD_CPUTIME_ID leaves out other threads' work and any time this thread spends
    // blocked.
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The pack carries nothing but its category ID, which is all `makeSearchWithObject` is given here.
std::shared_ptr<scribora::InAppObject> packOf(const std::string& category) {
    auto pack = std::make_shared<scribora::InAppObject>();
    pack->setCategoryID(category);
    return pack;
}

void StorePackOf40Papers(benchmark::State& state) {
    testing_support::TestEnvironment env;
    platform::Screen::mainScreen().setScale(1.0);
    // The returned thumbnail paths feed the one-thread decoding baseline at the end of each
    // iteration.
    const auto paths = bench_support::makeBenchCategory(kPapers);
    auto window = platform::Window::create(platform::Rect(0, 0, 768, 1024));
    window->makeKeyAndVisible();
    auto store = platform::View::create<scribora::StoreVC>(platform::Rect(0, 20, 768, 1004));
    window->addSubview(store);
    env.runUntilIdle();
    const auto basic = packOf("Basic");
    const auto bench = packOf("Bench");
    platform::BitmapContext frame(platform::Size{768, 1024}, 1.0);

    double mainThread = 0, shown = 0, listing = 0, decoding = 0;
    for (auto _ : state) {
        // Switching to the Basic pack first, waiting and drawing a frame, means each timed
        // selection of the bench pack is a real change of grid contents. None of this is timed.
        store->makeSearchWithObject(basic);
        while (store->isBlockingScreen()) {
            env.runUntilIdle();
        }
        window->renderFrame(frame);

        const auto start = Clock::now();
        // The main-thread share starts with the thread time of the selection call itself; the wait
        // loop below adds to it.
        double onMain = threadSeconds();
        store->makeSearchWithObject(bench);
        onMain = threadSeconds() - onMain;
        while (store->isBlockingScreen()) {
            // The wait blocks; only the delivery and the reload run here.
            const double before = threadSeconds();
            env.runUntilIdle();
            onMain += threadSeconds() - before;
        }
        // `reloaded` ends when the store stops blocking the screen, while `once` also includes the
        // frame that shows the papers.
        const double reloaded = seconds(start);
        window->renderFrame(frame);
        const double once = seconds(start);
        // A grid of any size other than 40 ends the run with an error rather than reporting a time
        // for work not done.
        if (store->papersDataProvider().size() != std::size_t(kPapers)) {
            state.SkipWithError("the grid did not fill");
            break;
        }
        // UseManualTime is set, so this wall time through the first frame is the reported
        // iteration time.
        state.SetIterationTime(once);
        mainThread += onMain;
        shown += once;
        listing += reloaded;

        // The baseline decodes the same 40 thumbnails one after another on this thread, at the
        // current screen scale.
        const auto bare = Clock::now();
        for (const auto& path : paths) {
            benchmark::DoNotOptimize(
                FilesUtils::getThumbItemAtPath(path, platform::Screen::mainScreen().scale()));
        }
        decoding += seconds(bare);
    }
    const double n = double(state.iterations());
    state.counters["main_thread_ms"] = 1000 * mainThread / n;
    state.counters["shown_ms"] = 1000 * shown / n;
    state.counters["reloaded_ms"] = 1000 * listing / n;
    state.counters["decoding_ms"] = 1000 * decoding / n;
    // Both ratios fall back to 0 when no decoding time was measured, which avoids a division by
    // zero.
    state.counters["main_thread_to_decoding"] = decoding > 0 ? mainThread / decoding : 0;
    state.counters["shown_to_decoding"] = decoding > 0 ? shown / decoding : 0;
    // The store and window are released before the final `runUntilIdle`, so any work they queued
    // while shutting down gets to run.
    store.reset();
    window.reset();
    env.runUntilIdle();
}
BENCHMARK(StorePackOf40Papers)->Unit(benchmark::kMillisecond)->UseManualTime();

void GuideSwipeAtScale2(benchmark::State& state) {
    testing_support::TestEnvironment env;
    platform::Screen::mainScreen().setScale(2.0);
    scribora::NotesManager::resetShared();
    // Resetting and then fetching the shared manager gives a fresh one, which is what makes the
    // library show the guide.
    scribora::NotesManager::sharedNotesManager(); // a first run: the library shows the guide
    auto window = platform::Window::create(platform::Rect(0, 0, 768, 1024));
    window->makeKeyAndVisible();
    auto library = scribora::CommonViewController::create();
    window->setRootViewController(library);
    window->layoutIfNeeded();
    // One second of environment time passes before the guide is checked, so the skip below only
    // fires if it still is not on screen.
    env.advance(1);
    const auto tutorial = library->tutorial();
    if (!tutorial || !tutorial->superview()) {
        state.SkipWithError("the guide is not shown");
        return;
    }
    // The simulator moves the environment's clock forward by whatever spans its gestures need.
    platform::TouchSimulator fingers(window, [&env](double s) { env.advance(s); });
    platform::BitmapContext frame(platform::Size{768, 1024}, 2.0);
    // The centre of the guide's scroll view, converted out of the guide's coordinates with a null
    // target view.
    const platform::Point middle =
        tutorial->convertPointToView(tutorial->contentScrollView()->frame().center(), nullptr);

    double still = 0, swiping = 0;
    int step = 0;
    // A single finger goes down before the loop and stays down through every iteration.
    int finger = fingers.down(middle);
    for (auto _ : state) {
        // The still frame is timed separately and only feeds its own counter, not the iteration
        // time.
        auto start = Clock::now();
        window->renderFrame(frame);
        still += seconds(start);

        // Back and forth over 300 points in steps of 12, a frame each.
        const int phase = step++ % 50;
        // Phase runs from 0 to 49. The offset grows by 12 per step to -300 at phase 25, then
        // shrinks back to -12 at phase 49, so the finger sweeps left of the middle and back.
        const double dx = phase < 25 ? -12.0 * phase : -12.0 * (50 - phase);
        start = Clock::now();
        fingers.move(finger, platform::Point{middle.x + dx, middle.y});
        // One 60th of a second of environment time passes between the move and the frame.
        env.advance(1.0 / 60);
        window->renderFrame(frame);
        const double once = seconds(start);
        // Only the swipe frame, from the move through the render, is reported as the iteration
        // time.
        state.SetIterationTime(once);
        swiping += once;
    }
    fingers.up(finger);
    const double n = double(state.iterations());
    state.counters["still_frame_ms"] = 1000 * still / n;
    state.counters["swipe_frame_ms"] = 1000 * swiping / n;
    state.counters["swipe_to_still"] = still > 0 ? swiping / still : 0;
    library.reset();
    window.reset();
    env.runUntilIdle();
    // The shared notes manager is reset again so later benchmarks do not inherit this first-run
    // state.
    scribora::NotesManager::resetShared();
}
BENCHMARK(GuideSwipeAtScale2)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace
