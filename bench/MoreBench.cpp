// The More screen: opening it the first time (the web engine starts and the
// six offline pages load and draw) and again (against showing the sharing
// popover), the process's and the engine's helpers' memory with it open
// against without it, and switching pages (a frame at scale 2 against a
// frame with nothing changed).

#include "bench/support/BenchRun.h"
#include "bench/support/ProcessMeasures.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "promotion/more/MoreView.h"
#include "promotion/more/UICustomWebView.h"
#include "shell/PopoverManager.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using scribora::MoreView;

// This is wall time in seconds since from, on the steady clock, which does not jump when the
// system clock is set.
double seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// The resident memory of this process's children (the engine's helpers), in MB.
double childrenMegabytes() {
    // Only direct children count: a line's fourth field must equal this process's id. Entries
    // without a readable stat, such as non-process files in /proc, fail the read and are skipped.
    double total = 0;
    const std::string parent = std::to_string(getpid());
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string pid, name, state, ppid;
        if (!(stat >> pid >> name >> state >> ppid) || ppid != parent) {
            continue;
        }
        std::ifstream status(entry.path() / "status");
        std::string line;
        while (std::getline(status, line)) {
            // The rfind at 0 is a prefix test. The value is in kB, and atof skips the spaces and
            // stops at " kB", so "VmRSS:   204800 kB" adds 200 MB.
            if (line.rfind("VmRSS:", 0) == 0) {
                total += std::atof(line.c_str() + 6) / 1024;
            }
        }
    }
    return total;
}

// This is true only when the log holds a "Help page drawn: " line for every page file of
// MoreView::pages().
bool allDrawn(const platform::LogCapture& log) {
    for (const auto& page : MoreView::pages()) {
        if (!log.contains(std::string("Help page drawn: ") + page.file)) {
            return false;
        }
    }
    return true;
}

// The name hides platform::Screen inside this namespace, which is why the benchmarks call
// platform::Screen::mainScreen explicitly.
struct Screen {
    testing_support::TestEnvironment env;
    std::shared_ptr<platform::Window> window;
    Screen() {
        // A monitor that always answers false is installed for this object's lifetime. The
        // destructor replaces it with an empty function.
        scribora::UICustomWebView::setNetworkMonitor([] { return false; });
        window = platform::Window::create(platform::Rect(0, 0, 768, 1024));
        window->makeKeyAndVisible();
    }
    ~Screen() { scribora::UICustomWebView::setNetworkMonitor({}); }
};

void MoreOpenAgainOverSharingPopover(benchmark::State& state) {
    Screen screen;
    platform::Screen::mainScreen().setScale(1.0);
    platform::BitmapContext frame(platform::Size{768, 1024}, 1.0);
    // This is taken before the More view exists, to be compared with withMore after the pages are
    // drawn.
    const double before = bench_support::statusMegabytes("VmRSS:");

    platform::LogCapture log;
    auto start = Clock::now();
    auto more = platform::View::create<MoreView>(platform::Rect(0, 0, 768, 1004));
    screen.window->addSubview(more);
    // Events are pumped in 5 ms slices until every page is drawn or 120 seconds pass. The check
    // after the frame tells these two endings apart.
    while (!allDrawn(log) && seconds(start) < 120) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    screen.window->renderFrame(frame);
    const double firstOpen = seconds(start);
    if (!allDrawn(log)) {
        state.SkipWithError("the pages were not drawn");
        return;
    }
    const double withMore = bench_support::statusMegabytes("VmRSS:");
    // The helpers are measured while the view is open, and again after it closes for the counter
    // at the end.
    const double helpers = childrenMegabytes();

    auto hub = scribora::PopoverManager::create();
    hub->setView(screen.window);
    double opening = 0, popover = 0;
    for (auto _ : state) {
        more->removeFromSuperview();
        // Drawing a frame without the view first means the timed frame after re-adding it starts
        // from a screen where More was not shown.
        screen.window->renderFrame(frame);
        start = Clock::now();
        screen.window->addSubview(more);
        more->revert();
        screen.window->renderFrame(frame);
        const double once = seconds(start);
        opening += once;
        // Only the reopen is reported as iteration time. The popover's show and frame are summed
        // apart, and its removal and following frame are not timed.
        state.SetIterationTime(once);

        start = Clock::now();
        hub->showSharingSettings();
        screen.window->renderFrame(frame);
        popover += seconds(start);
        hub->removeCustomPopover();
        screen.window->renderFrame(frame);
    }
    more->removeFromSuperview();
    // The page views (and so the engine's processes) live on while the application does.
    for (auto until = Clock::now(); seconds(until) < 1;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // first_open_ms is a single measurement, while popover_ms is averaged over the iterations.
    const double n = double(state.iterations());
    state.counters["first_open_ms"] = 1000 * firstOpen;
    state.counters["popover_ms"] = 1000 * popover / n;
    state.counters["ratio_to_popover"] = popover > 0 ? opening / popover : 0;
    state.counters["rss_before_MB"] = before;
    state.counters["rss_with_more_MB"] = withMore;
    state.counters["helpers_rss_MB"] = helpers;
    state.counters["helpers_after_close_MB"] = childrenMegabytes();
    // The popover manager and the view are released only after every counter is recorded.
    hub.reset();
    more.reset();
}
BENCHMARK(MoreOpenAgainOverSharingPopover)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(bench_support::iterations(20));

// Each iteration switches to the next page and draws, then draws once more with nothing changed.
// Only the switch is the iteration time.
void PageSwitchFrameAtScale2(benchmark::State& state) {
    Screen screen;
    platform::Screen::mainScreen().setScale(2.0);
    platform::BitmapContext frame(platform::Size{768, 1024}, 2.0);
    platform::LogCapture log;
    auto more = platform::View::create<MoreView>(platform::Rect(0, 0, 768, 1004));
    screen.window->addSubview(more);
    for (auto start = Clock::now(); !allDrawn(log) && seconds(start) < 120;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    screen.window->renderFrame(frame);
    double switching = 0, still = 0;
    int page = 0;
    for (auto _ : state) {
        // Starting from 0, the first switch goes to page 1, and after page kPageCount - 1 it wraps
        // to 0. So bottomButtons() needs at least kPageCount entries.
        page = (page + 1) % MoreView::kPageCount;
        auto start = Clock::now();
        more->switchButtonTouchSelector(more->bottomButtons()[page]);
        screen.window->renderFrame(frame);
        const double once = seconds(start);
        switching += once;
        state.SetIterationTime(once);

        start = Clock::now();
        screen.window->renderFrame(frame);
        still += seconds(start);
    }
    const double n = double(state.iterations());
    state.counters["still_frame_ms"] = 1000 * still / n;
    state.counters["ratio_to_still_frame"] = still > 0 ? switching / still : 0;
    // The scale goes back to 1 so that later benchmarks do not inherit scale 2.
    platform::Screen::mainScreen().setScale(1.0);
}
BENCHMARK(PageSwitchFrameAtScale2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(bench_support::iterations(60));

} // namespace
