// The notebook view's costs, each measured against a reference made in the
// same process and iteration, the order alternating:
//
// OpenNotebook30Pages: a tap on a 30-page notebook in the library to the
// first frame of its page, with the overlay's pause and the opening
// animation on the mock clock, against making a page view for that page
// alone and painting it, in the main thread's processor time. Goal: "ratio"
// at most 1.3 ("ratio_to_make_only" compares with making the page view
// without its frame).
// PageTurn: the main thread's processor time of one turn at scale 2: the new
// page view made as the slide starts, then the old page's thumbnail stored
// and the old view put away when it ends. The thumbnail's file is written in
// the background (the mock clock waits for it; it is not counted).
// PenStrokeInNotebook: a pen stroke of 100 moves, each followed by a frame,
// in the open notebook (editor bar, palm guard, arrows and counter on
// screen) against the same stroke on a bare page view. Goal: "ratio" at most 1.2.
// PageGridScroll: the page grid of a 100-page notebook at scale 2, scrolled
// one screen per frame, against a static frame, in the main thread's
// processor time. Goal: "vs_static" at most 1.5.

#include "bench/support/BenchRun.h"
#include "bench/support/ProcessMeasures.h"
#include "bench/support/StoredNotebooks.h"
#include "bench/support/StrokePath.h"
#include "editor/PageView.h"
#include "editor/PaintLayer.h"
#include "editor/ToolsManager.h"
#include "model/FilesUtils.h"
#include "model/Note.h"
#include "model/NotesManager.h"
#include "model/Page.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/PaintDeviceContext.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "shell/PagesController.h"
#include "shell/PagesControllerHost.h"
#include "shell/PagesToolBar.h"
#include "tests/shell/LibraryTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <QImage>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace {

using namespace scribora;
using platform::Point;
using platform::Rect;
using Clock = std::chrono::steady_clock;

constexpr int kMoves = 100;
const Rect kNotebookFrame{0, 0, 768, 1004};
const Rect kPageFrame{0, 44, 768, 960};

double since(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// The main thread's own processor time (background decodes stay out of it).
using bench_support::threadSeconds;

void settle(testing_support::TestEnvironment& env) {
    platform::Dispatch::waitUntilIdle();
    env.runUntilIdle();
}

void prepareHome(double scale) {
    platform::Folders::createAll();
    FilesUtils::createAllSubcategoriesForInApp();
    platform::Screen::mainScreen().setScale(scale);
    auto& tools = ToolsManager::sharedToolsManager();
    tools.setCurrentInterfaceOrientation(1);
    tools.setSelectedToolType(ToolTypePen);
    tools.setToolSize(2);
}

// A page's thumbnail as a file, as after the page was once put away.
void storeThumbnail(Page& page, double noteID, int seed) {
    platform::BitmapContext ctx({192, 240}, 2, platform::Opacity::Transparent);
    for (int y = 30 + seed % 5 * 6; y < 240; y += 18) {
        ctx.fillRect(Rect(20, y, 100 + seed % 50, 2), platform::Color::fromRGBA(0.1, 0.2, 0.6, 1));
    }
    bench_support::storeThumbnailFile(page, noteID, ctx.image());
}

std::shared_ptr<Note> makeNote(int pages, bool thumbnails) {
    auto note = std::make_shared<Note>();
    note->setIsNewly(false);
    note->setNoteTitle("Bench");
    note->setBackgroundFile("01_Basic/02_Lined.png");
    note->setBackgroundThumbFile("01_Basic/02_Lined_thumb.png");
    for (int i = 1; i < pages; ++i) {
        note->createPage();
    }
    if (thumbnails) {
        int seed = 0;
        for (const auto& page : note->pages()) {
            storeThumbnail(*page, note->noteID(), seed++);
        }
    }
    note->setCurrentPage(note->pages().front());
    return note;
}

// A notebook of its own, current and open in a notebook view, as the tests
// open one.
struct OpenNotebook {
    OpenNotebook(double scale, int pages, bool thumbnails) {
        prepareHome(scale);
        note = makeNote(pages, thumbnails);
        NotesManager::sharedNotesManager().setCurrentNote(note);
        window = platform::Window::create(kNotebookFrame);
        controller = platform::View::create<PagesController>(kNotebookFrame);
        controller->setFromRect(Rect(40, 120, 192, 240));
        controller->setPagesToolBar(platform::View::create<PagesToolBar>(Rect(0, 0, 768, 44)));
        window->addSubview(controller);
        controller->show();
        env.advance(PagesController::kAnimationDuration);
        settle(env);
    }
    ~OpenNotebook() {
        controller.reset();
        window.reset();
        settle(env);
        NotesManager::resetShared();
        platform::Screen::mainScreen().setScale(1);
    }

    testing_support::TestEnvironment env;
    std::shared_ptr<Note> note;
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<PagesController> controller;
};

// Opening

std::shared_ptr<PagesController> openedFrom(const library_test::LibraryFixture& f) {
    for (const auto& view : f.library->view()->subviews()) {
        if (auto controller = std::dynamic_pointer_cast<PagesController>(view)) {
            return controller;
        }
    }
    return nullptr;
}

void OpenNotebook30Pages(benchmark::State& state) {
    library_test::LibraryFixture f; // its own home first, the papers into it
    prepareHome(1);
    f.library->setNotebookViewFactory(makePagesControllerFactory());
    auto note = makeNote(30, true);
    NotesManager::sharedNotesManager().addNewNote(note);
    settle(f.env);
    f.layout();
    const auto& shown = f.library->dataProvider();
    const int position = int(std::find(shown.begin(), shown.end(), note) - shown.begin());
    auto bare = platform::Window::create(kNotebookFrame);
    platform::BitmapContext screen({768, 1024}, 1);

    // Its parts: the tap, the hand-over to the notebook view after the
    // pause, the animation's end, the first frame. The mock clock's advance
    // also waits for the background (the page grid's thumbnails, not needed
    // for this frame), so the main thread's processor time is what counts.
    double parts[4] = {};
    double openingWall = 0;
    auto open = [&] {
        const auto began = Clock::now();
        const double start = threadSeconds();
        double lap = start;
        auto part = [&](int i) {
            const double now = threadSeconds();
            parts[i] += now - lap;
            lap = now;
        };
        const Point cell = f.centerOf(position);
        f.fingers.tap(cell);
        part(0);
        f.env.advance(CommonViewController::kOpenDelay);
        part(1);
        f.env.advance(PagesController::kAnimationDuration);
        part(2);
        f.window->renderFrame(screen);
        part(3);
        openingWall += since(began);
        return threadSeconds() - start;
    };
    auto close = [&] {
        auto controller = openedFrom(f);
        if (!controller) {
            return false;
        }
        controller->hide();
        f.env.advance(PagesController::kAnimationDuration + PagesController::kOverlayPause);
        settle(f.env);
        f.layout();
        return openedFrom(f) == nullptr;
    };
    // The page view alone, for the page the notebook opens at.
    auto makePage = [&](bool withFrame) {
        auto& manager = NotesManager::sharedNotesManager();
        manager.setCurrentNote(note);
        note->setCurrentPage(note->pages().front());
        const double began = threadSeconds();
        auto page = PageView::create(kPageFrame);
        page->setPage(note->currentPage());
        bare->addSubview(page);
        if (withFrame) {
            bare->renderFrame(screen);
        }
        const double seconds = threadSeconds() - began;
        page->removeFromSuperview();
        page.reset();
        settle(f.env);
        manager.setCurrentNote(nullptr);
        return seconds;
    };

    open(); // once before, so every timed opening finds the page's thumbnail stored
    if (!close()) {
        state.SkipWithError("the notebook did not open and close");
        return;
    }
    std::fill(std::begin(parts), std::end(parts), 0.0);
    openingWall = 0;
    double opening = 0, pageWithFrame = 0, pageAlone = 0;
    bool openFirst = true;
    for (auto _ : state) {
        for (bool opens : {openFirst, !openFirst}) {
            if (opens) {
                opening += open();
                state.PauseTiming();
                const bool closed = close();
                state.ResumeTiming();
                if (!closed) {
                    state.SkipWithError("the notebook did not close");
                    return;
                }
            } else {
                pageWithFrame += makePage(true);
            }
        }
        state.PauseTiming();
        pageAlone += makePage(false);
        state.ResumeTiming();
        openFirst = !openFirst;
    }
    const double n = double(state.iterations());
    state.counters["open_ms"] = 1000 * opening / n;
    state.counters["open_wall_ms"] = 1000 * openingWall / n;
    state.counters["page_view_and_frame_ms"] = 1000 * pageWithFrame / n;
    state.counters["page_view_ms"] = 1000 * pageAlone / n;
    state.counters["ratio"] = opening / pageWithFrame;
    state.counters["ratio_to_make_only"] = opening / pageAlone;
    const char* names[] = {"tap_ms", "hand_over_ms", "animation_end_ms", "frame_ms"};
    for (int i = 0; i < 4; ++i) {
        state.counters[names[i]] = 1000 * parts[i] / n;
    }
    bare.reset();
    settle(f.env);
    platform::Screen::mainScreen().setScale(1);
}

// Page turn

void PageTurn(benchmark::State& state) {
    OpenNotebook scene(2, 30, true);
    auto& env = scene.env;
    auto& note = scene.note;
    auto& controller = scene.controller;

    double making = 0, puttingAway = 0;
    bool forward = true;
    for (auto _ : state) {
        const auto& pages = note->pages();
        const int at = int(std::find(pages.begin(), pages.end(), note->currentPage()) - pages.begin());
        if (at == int(pages.size()) - 1) {
            forward = false;
        } else if (at == 0) {
            forward = true;
        }
        const double began = threadSeconds();
        if (forward) {
            controller->rightArrowButtonTouchSelector();
        } else {
            controller->leftArrowButtonTouchSelector();
        }
        const double slid = threadSeconds();
        env.advance(PagesController::kAnimationDuration);
        const double made = slid - began, putAway = threadSeconds() - slid;
        state.PauseTiming();
        if (controller->isSliding()) {
            state.SkipWithError("the page did not turn");
            break;
        }
        settle(env); // the thumbnail's file
        state.ResumeTiming();
        making += made;
        puttingAway += putAway;
        state.SetIterationTime(made + putAway);
    }
    const double n = double(state.iterations());
    state.counters["new_page_view_ms"] = 1000 * making / n;
    state.counters["old_page_stored_ms"] = 1000 * puttingAway / n;
}

// Pen stroke

void PenStrokeInNotebook(benchmark::State& state) {
    const double scale = double(state.range(0));
    OpenNotebook scene(scale, 30, false);
    auto& env = scene.env;
    auto& window = scene.window;
    auto page = scene.controller->currentPageView();
    env.advance(PagesController::kAnimationDuration); // the palm guard is in
    // The bare page view shows a notebook of its own.
    auto& manager = NotesManager::sharedNotesManager();
    auto bareNote = makeNote(1, false);
    manager.setCurrentNote(bareNote);
    auto bareWindow = platform::Window::create(kNotebookFrame);
    auto barePage = PageView::create(kPageFrame);
    barePage->setPage(bareNote->currentPage());
    bareWindow->addSubview(barePage);
    manager.setCurrentNote(scene.note);

    platform::BitmapContext screen({768, 1004}, scale);
    int finger = 1, start = 0;
    auto stroke = [&](platform::Window& into) {
        return bench_support::strokeWithFrames(into, finger++, start, kMoves, screen);
    };
    // Both strokes must ink their own page.
    stroke(*window);
    stroke(*bareWindow);
    settle(env);
    if (page->paintLayer()->isBlank() || barePage->paintLayer()->isBlank()) {
        state.SkipWithError("a stroke did not ink its page");
        return;
    }
    double bare = 0, inNotebook = 0;
    bool notebookFirst = false;
    for (auto _ : state) {
        for (bool inside : {notebookFirst, !notebookFirst}) {
            (inside ? inNotebook : bare) += stroke(inside ? *window : *bareWindow);
        }
        start = (start + kMoves) % 1200;
        notebookFirst = !notebookFirst;
        state.PauseTiming();
        settle(env);
        page->undo(); // keeps the histories short
        barePage->undo();
        settle(env);
        state.ResumeTiming();
    }
    const double perMove = 1e6 / (double(state.iterations()) * kMoves);
    state.counters["bare_us_per_move"] = bare * perMove;
    state.counters["notebook_us_per_move"] = inNotebook * perMove;
    state.counters["ratio"] = inNotebook / bare;
    page.reset();
    barePage.reset();
    bareWindow.reset();
}

// Page grid

void PageGridScroll(benchmark::State& state) {
    OpenNotebook scene(2, 100, true);
    auto& env = scene.env;
    auto& window = scene.window;
    auto& controller = scene.controller;
    controller->gridViewSelector(controller->currentPageView());
    env.advance(PagesController::kAnimationDuration);
    settle(env);
    auto grid = controller->tableView();
    if (controller->currentPageView() || !grid) {
        state.SkipWithError("the page grid did not open");
        return;
    }
    const double screenHeight = grid->bounds().height();
    QImage buffer(768 * 2, 1004 * 2, QImage::Format_ARGB32_Premultiplied);
    auto frame = [&] {
        platform::PaintDeviceContext context(&buffer, {768, 1004}, 1.0, 2);
        window->renderFrame(context);
        benchmark::DoNotOptimize(buffer.constBits());
    };
    frame();
    settle(env);

    double scrolled = 0, still = 0;
    for (auto _ : state) {
        const double t0 = threadSeconds();
        frame();
        const double t1 = threadSeconds();
        const double end = grid->contentSize().height - screenHeight;
        const double y = grid->contentOffset().y + screenHeight;
        grid->setContentOffset({0, y > end ? 0 : y});
        if (end <= 0) {
            state.SkipWithError("the page grid does not scroll");
            break;
        }
        env.loop().runDue(); // the thumbnails that came in meanwhile
        frame();
        const double t2 = threadSeconds();
        still += t1 - t0;
        scrolled += t2 - t1;
        state.SetIterationTime(t2 - t1);
    }
    state.counters["static_ms"] = 1000 * still / double(state.iterations());
    state.counters["vs_static"] = still > 0 ? scrolled / still : 0;
}

} // namespace

BENCHMARK(OpenNotebook30Pages)->Iterations(bench_support::iterations(30))->Unit(benchmark::kMillisecond);
BENCHMARK(PageTurn)
    ->UseManualTime()
    ->Iterations(bench_support::iterations(58))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PenStrokeInNotebook)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(bench_support::iterations(8))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PageGridScroll)
    ->UseManualTime()
    ->Iterations(bench_support::iterations(100))
    ->Unit(benchmark::kMillisecond);
