// The page view's costs on the main thread: one touch move in the live stroke
// overlay (the segment drawn into the bitmap, then the dirty squares redrawn)
// at screen scales 1 and 2; a whole stroke of 100 moves through its hand-over
// to the painting surface and the display that presents it; and rendering a
// 768 × 960 page with its paper into an image. Snapshot writes run in the
// background and are waited for outside the timed part.

#include "editor/MarkerLayer.h"
#include "editor/PageView.h"
#include "editor/PaintLayer.h"
#include "editor/ToolsManager.h"
#include "model/FilesUtils.h"
#include "model/Note.h"
#include "model/NotesManager.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Folders.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

using namespace scribora;
using platform::Point;
using platform::Rect;

// A surface that takes strokes and does nothing with them.
class IdleSurface : public MarkerLayerSurface {
public:
    int queueCount() const override { return 0; }
    Rect surfaceBounds() const override { return Rect(0, 0, 768, 960); }
    void drawMarkerData(const std::vector<std::uint8_t>&, const Rect&) override {}
    void presentRenderBuffer() override {}
};

// A point on a wavy line across the page, like handwriting.
Point along(int step) {
    const double x = 40 + (step % 340) * 2.0;
    const double y = 200 + 120 * std::sin(step * 0.15) + (step / 340 % 6) * 100;
    return {x, y};
}

void settle(testing_support::TestEnvironment& env) {
    platform::Dispatch::waitUntilIdle();
    env.runUntilIdle();
}

// A note on a lined paper, current, in a fresh home.
struct Home {
    explicit Home(double scale) {
        platform::Folders::createAll();
        FilesUtils::createAllSubcategoriesForInApp();
        platform::Screen::mainScreen().setScale(scale);
        auto& tools = ToolsManager::sharedToolsManager();
        tools.setSelectedToolType(ToolTypeMarker);
        tools.setToolSize(1);
        note->setBackgroundFile("01_Basic/02_Lined.png");
        NotesManager::sharedNotesManager().setCurrentNote(note);
        window = platform::Window::create(Rect(0, 0, 768, 1024));
    }
    ~Home() {
        window.reset();
        settle(env);
        NotesManager::resetShared();
        platform::Screen::mainScreen().setScale(1);
    }

    testing_support::TestEnvironment env;
    std::shared_ptr<Note> note = std::make_shared<Note>();
    std::shared_ptr<platform::Window> window;
};

void OverlayMove(benchmark::State& state) {
    const double scale = double(state.range(0));
    Home home(scale);
    auto overlay = MarkerLayer::create(Rect(0, 0, 768, 960));
    overlay->setSurface(std::make_shared<IdleSurface>());
    home.window->addSubview(overlay);
    platform::BitmapContext screen({768, 960}, scale);
    // The marker's line width in pixels, taken as points.
    const double half = (5 * 1 + 32) * 0.5 * scale;
    int step = 0, finger = 1;
    home.window->beginTouch(finger, along(step));
    for (auto _ : state) {
        home.window->moveTouch(finger, along(++step));
        // The squares of the segment this move drew (the overlay's own
        // dirty area keeps growing until a screen display takes it).
        const Point from = along(step - 2), to = along(step - 1);
        overlay->drawRect(screen, Rect(from.x - half, from.y - half, 2 * half, 2 * half)
                                      .unionWith(Rect(to.x - half, to.y - half, 2 * half, 2 * half)));
        if (step % 1000 == 0) {
            state.PauseTiming();
            home.window->endTouch(finger, along(step));
            screen.painter().eraseRect(QRectF(0, 0, 768, 960));
            home.window->renderFrame(screen); // clears the overlay
            home.window->beginTouch(++finger, along(step));
            state.ResumeTiming();
        }
    }
    home.window->endTouch(finger, along(step));
}

// The two parts of a move on their own: the segment stroked into the bitmap,
// and the dirty squares drawn on screen.
void OverlayMoveParts(benchmark::State& state) {
    const double scale = double(state.range(0));
    const bool redraw = state.range(1) != 0;
    Home home(scale);
    auto overlay = MarkerLayer::create(Rect(0, 0, 768, 960));
    overlay->setSurface(std::make_shared<IdleSurface>());
    home.window->addSubview(overlay);
    platform::BitmapContext screen({768, 960}, scale);
    home.window->beginTouch(1, along(0));
    for (int step = 1; step <= 3; ++step) {
        home.window->moveTouch(1, along(step));
    }
    const Rect dirty = overlay->dirtyRect();
    for (auto _ : state) {
        if (redraw) {
            overlay->drawRect(screen, dirty);
        } else {
            overlay->drawToCache();
        }
    }
    home.window->endTouch(1, along(3));
}

void WholeStroke(benchmark::State& state) {
    const double scale = double(state.range(0));
    Home home(scale);
    auto surface = PaintLayer::create(Rect(0, 0, 768, 960), home.note->currentPage());
    auto overlay = MarkerLayer::create(Rect(0, 0, 768, 960));
    overlay->setPaintLayer(surface);
    surface->setMarkerLayer(overlay);
    home.window->addSubview(surface);
    home.window->addSubview(overlay);
    settle(home.env);
    platform::BitmapContext screen({768, 1024}, scale);
    int finger = 1, stroke = 0;
    for (auto _ : state) {
        const int start = (stroke++ * 100) % 2000;
        home.window->beginTouch(finger, along(start));
        for (int i = 1; i <= 100; ++i) {
            home.window->moveTouch(finger, along(start + i));
        }
        home.window->endTouch(finger++, along(start + 100));
        home.window->renderFrame(screen);
        state.PauseTiming();
        settle(home.env);
        surface->undo(); // keeps the history short
        state.ResumeTiming();
    }
    overlay->removeFromSuperview();
    surface->removeFromSuperview();
}

void RenderWithPaper(benchmark::State& state) {
    Home home(double(state.range(0)));
    auto page = PageView::create(Rect(0, 44, 768, 960));
    home.window->addSubview(page);
    settle(home.env);
    for (auto _ : state) {
        auto image = page->renderViewToImageWithBackground(true, {768, 960});
        benchmark::DoNotOptimize(image.qimage().constBits());
    }
    page->removeFromSuperview();
}

// The part of a render that reads the drawable back as an image.
void DrawingReadBack(benchmark::State& state) {
    Home home(double(state.range(0)));
    auto page = PageView::create(Rect(0, 44, 768, 960));
    home.window->addSubview(page);
    settle(home.env);
    auto surface = page->paintLayer();
    for (auto _ : state) {
        auto image = surface->snapshotForRect(Rect(0, 0, surface->backingWidth(), surface->backingHeight()));
        benchmark::DoNotOptimize(image.qimage().constBits());
    }
    page->removeFromSuperview();
}

} // namespace

BENCHMARK(OverlayMove)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(OverlayMoveParts)
    ->ArgNames({"scale", "redraw"})
    ->ArgsProduct({{1, 2}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(WholeStroke)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(DrawingReadBack)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(RenderWithPaper)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
