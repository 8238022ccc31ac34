// The notebook panel's category switch (from the carousel's snap to the
// strip's first frame with every thumbnail) against decoding the same
// thumbnails alone, and one passcode check.

#include "bench/support/BenchCategory.h"
#include "model/FilesUtils.h"
#include "model/Note.h"
#include "model/NotesManager.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "shell/NoteSettings.h"
#include "shell/PaperItem.h"
#include "tests/support/TestEnvironment.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

namespace {

using Clock = std::chrono::steady_clock;
using scribora::FilesUtils;

// The number of thumbnails put in the bench category, and the count the strip must hold after a
// switch before a run is counted.
constexpr int kPapers = 40;

// The index of a category of its own with 40 thumbnails.
int makeBenchCategory() {
    bench_support::makeBenchCategory(kPapers);
    // The index is looked up by the category's title after it is created, so it is whatever
    // position the category takes among the others.
    return FilesUtils::getCategoryIndexByTitle("Bench");
}

double seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

void CategorySwitch40Papers(benchmark::State& state) {
    testing_support::TestEnvironment env;
    platform::Screen::mainScreen().setScale(1.0);
    const int bench = makeBenchCategory();
    scribora::NotesManager::resetShared();
    auto window = platform::Window::create(platform::Rect(0, 0, 768, 1024));
    window->makeKeyAndVisible();
    auto panel = platform::View::create<scribora::NoteSettings>();
    window->addSubview(panel);
    panel->setData(nullptr);
    panel->update();
    // Lets the panel's first update finish before the timed loop, so that work is not counted in
    // the first iteration.
    env.runUntilIdle();
    const auto paths = FilesUtils::getThumbsFilesListInCategory(bench);

    // The window's surface lives on between frames, as on screen.
    platform::BitmapContext frame(platform::Size{768, 1024}, 1.0);
    double switching = 0, decoding = 0, listing = 0;
    for (auto _ : state) {
        // Selecting category 0 first, outside the timed part, means each timed switch moves away
        // from another category rather than reselecting the bench one.
        panel->categorySelected(0);
        while (panel->isListing()) {
            env.runUntilIdle();
        }
        auto start = Clock::now();
        panel->categorySelected(bench);
        while (panel->isListing()) {
            env.runUntilIdle();
        }
        // The time until the listing ends; the frame rendered next is added in the time taken just
        // after, and the counters split the two.
        const double listed = seconds(start);
        window->renderFrame(frame);
        const double once = seconds(start);
        if (panel->papersScrollView()->items().size() != std::size_t(kPapers)) {
            state.SkipWithError("the strip did not fill");
            break;
        }
        // With manual time, each iteration is reported as the switch alone: the switch to category
        // 0 and the decoding loop are left out.
        state.SetIterationTime(once);
        switching += once;
        listing += listed;

        start = Clock::now();
        // The baseline decodes every thumbnail path at the screen's scale, the same work the strip
        // needs, but with no panel around it.
        for (const auto& path : paths) {
            benchmark::DoNotOptimize(
                FilesUtils::getThumbItemAtPath(path, platform::Screen::mainScreen().scale()));
        }
        decoding += seconds(start);
    }
    const double n = double(state.iterations());
    state.counters["listing_ms"] = 1000 * listing / n;
    state.counters["frame_ms"] = 1000 * (switching - listing) / n;
    state.counters["decoding_ms"] = 1000 * decoding / n;
    // Totals over all iterations. For example, 0.5 s of switching against 0.25 s of decoding gives
    // 2; it is left at 0 when nothing was decoded.
    state.counters["ratio_to_decoding"] = decoding > 0 ? switching / decoding : 0;
    // The panel goes before the window, and queued work is drained before the shared notes manager
    // is reset.
    panel.reset();
    window.reset();
    env.runUntilIdle();
    scribora::NotesManager::resetShared();
}
BENCHMARK(CategorySwitch40Papers)->Unit(benchmark::kMillisecond)->UseManualTime();

void PasscodeCheck(benchmark::State& state) {
    const std::string stored = scribora::Note::storedFormOfPasscode("2468");
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        // A wrong passcode is checked against the stored form of another one, so a match never
        // ends the check early.
        benchmark::DoNotOptimize(scribora::Note::passcodeMatchesStoredForm("1357", stored));
        total += seconds(start);
    }
    // Above 1 it would cost a 120 Hz frame on the main thread: the panel checks on a worker.
    state.counters["frames_at_120Hz"] = total / double(state.iterations()) * 120;
}
BENCHMARK(PasscodeCheck)->Unit(benchmark::kMillisecond);

} // namespace
