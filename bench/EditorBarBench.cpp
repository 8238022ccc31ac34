// A pen stroke of 100 moves, each move followed by the frame the host paints,
// on a page view alone and with the editor's chrome on screen over it (the
// editor bar with its panels, the palm guard lowered to its handle and the
// page counter). Both run in one process, alternately, so the ratio compares
// like with like; it is reported as the counter "ratio" (chrome / bare per move).

#include "bench/support/BenchRun.h"
#include "bench/support/StrokePath.h"
#include "editor/BrushSettings.h"
#include "editor/ClearSettings.h"
#include "editor/PageView.h"
#include "editor/ToolsManager.h"
#include "editor/WristProtection.h"
#include "model/FilesUtils.h"
#include "model/Note.h"
#include "model/NotesManager.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Folders.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "shell/PagesToolBar.h"
#include "tests/support/TestEnvironment.h"

#include <benchmark/benchmark.h>

namespace {

using namespace scribora;
using platform::Rect;

constexpr int kMoves = 100;

void PenStrokeUnderChrome(benchmark::State& state) {
    const double scale = double(state.range(0));
    testing_support::TestEnvironment env;
    platform::Folders::createAll();
    FilesUtils::createAllSubcategoriesForInApp();
    platform::Screen::mainScreen().setScale(scale);
    auto& tools = ToolsManager::sharedToolsManager();
    tools.setSelectedToolType(ToolTypePen);
    tools.setToolSize(2);
    auto note = std::make_shared<Note>();
    note->setBackgroundFile("01_Basic/02_Lined.png");
    NotesManager::sharedNotesManager().setCurrentNote(note);

    auto window = platform::Window::create(Rect(0, 0, 768, 1024));
    auto notebookView = platform::View::create(Rect(0, 0, 768, 1004));
    window->addSubview(notebookView);
    auto page = PageView::create(Rect(0, 44, 768, 960));
    notebookView->addSubview(page);

    auto bar = platform::View::create<PagesToolBar>(Rect(0, 0, 768, 44));
    bar->setBrushSettings(platform::View::create<BrushSettings>());
    bar->setClearSettings(platform::View::create<ClearSettings>());
    const double handle = WristProtection::getTrackerHeight();
    auto guard = platform::View::create<WristProtection>(Rect(0, 1004 - handle, 768, 960));
    auto counter = platform::View::create<platform::Label>(Rect(309, 1004 - 28 - 18.5, 150, 37));
    counter->setText("1/30");
    counter->setFont(platform::Font("Helvetica", 15));
    const std::vector<std::shared_ptr<platform::View>> chrome{guard, bar, counter};

    platform::BitmapContext screen({768, 1024}, scale);
    auto settle = [&] {
        platform::Dispatch::waitUntilIdle();
        env.runUntilIdle();
    };
    settle();
    int finger = 1, start = 0;
    auto stroke = [&] {
        const double seconds = bench_support::strokeWithFrames(*window, finger++, start, kMoves, screen);
        start = (start + kMoves) % 1200;
        return seconds;
    };

    auto showChrome = [&](bool shown) {
        for (const auto& view : chrome) {
            if (shown) {
                notebookView->addSubview(view);
            } else {
                view->removeFromSuperview();
            }
        }
    };
    // One stroke each way per iteration, the order alternating so neither
    // always runs on a warmer cache.
    double bare = 0, withChrome = 0;
    bool chromeFirst = false;
    for (auto _ : state) {
        for (bool shown : {chromeFirst, !chromeFirst}) {
            state.PauseTiming();
            showChrome(shown);
            state.ResumeTiming();
            (shown ? withChrome : bare) += stroke();
        }
        chromeFirst = !chromeFirst;
        state.PauseTiming();
        showChrome(false);
        settle();
        page->undo();
        page->undo();
        settle();
        state.ResumeTiming();
    }
    const double perMove = 1e6 / (double(state.iterations()) * kMoves);
    state.counters["bare_us_per_move"] = bare * perMove;
    state.counters["chrome_us_per_move"] = withChrome * perMove;
    state.counters["ratio"] = withChrome / bare;

    page->removeFromSuperview();
    page.reset();
    window.reset();
    settle();
    NotesManager::resetShared();
    platform::Screen::mainScreen().setScale(1);
}

} // namespace

BENCHMARK(PenStrokeUnderChrome)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(bench_support::iterations(8))
    ->Unit(benchmark::kMillisecond);
