// The painting surface's main-thread costs, each beside the bare GL costs of
// the same drawable size (one full read-back, one texture upload): an eraser
// stroke of 200 moves, a stroke hand-over from the live overlay (its bitmap
// drawn, presented and a snapshot queued) and an undo, at drawing scales 1
// and 2 for a 768 × 960 page (the hand-over of one word's stroke and of ink
// all over the page). Snapshot writes run in the background and are
// waited for outside the timed part.
//
// The goal for the hand-over of ink all over the page is set against the
// view layer's full frame at the same scale (UiBench's RenderFullFrame, the
// same frame): StrokeHandOverOverFullFrame runs both alternately in one
// process and reports "ratio", hand-over over frame of the medians; at
// scale 2 it is to stay under 1.

#include "bench/support/CardGridFrame.h"
#include "bench/support/Median.h"
#include "editor/PaintLayer.h"
#include "editor/ToolsManager.h"
#include "model/NotesManager.h"
#include "model/Page.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Folders.h"
#include "platform/gl/Framebuffer.h"
#include "platform/gl/GLContext.h"
#include "platform/gl/Texture.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace scribora;
using platform::Point;
using platform::Rect;

constexpr double kPageWidth = 768;
constexpr double kPageHeight = 960;

std::vector<std::uint8_t> pattern(std::size_t length) {
    std::vector<std::uint8_t> data(length);
    for (std::size_t i = 0; i < length; i += 4) {
        const auto alpha = std::uint8_t(i / 4 % 7 == 0 ? 255 : 0);
        data[i] = data[i + 3] = alpha; // premultiplied red dots
    }
    return data;
}

// A surface for a fresh page in a window, at a screen scale, with its first
// snapshot written.
class Bench {
public:
    explicit Bench(double scale) {
        platform::Folders::createAll();
        NotesManager::sharedNotesManager();
        platform::Screen::mainScreen().setScale(scale);
        window = platform::Window::create(Rect(0, 0, 768, 1024));
        surface = PaintLayer::create(Rect(0, 0, kPageWidth, kPageHeight), std::make_shared<Page>());
        window->addSubview(surface);
        settle();
    }
    ~Bench() {
        surface->removeFromSuperview();
        surface.reset();
        window.reset();
        settle();
        NotesManager::resetShared();
        platform::Screen::mainScreen().setScale(1);
    }
    void settle() {
        platform::Dispatch::waitUntilIdle();
        env.runUntilIdle();
    }
    // Keeps the history (and its files) short between iterations: the next
    // snapshot drops the entry undone here.
    void rewind() {
        settle();
        surface->undo();
        surface->currentPixels(); // the redraw finished here, not in the next timed run
    }

    testing_support::TestEnvironment env;
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<PaintLayer> surface;
};

void setBytes(benchmark::State& state, std::size_t bytes) {
    state.counters["drawable_MB"] = double(bytes) / 1e6;
    // Each pending snapshot holds one read-back until its file is written.
    state.counters["4_pending_MB"] = 4 * double(bytes) / 1e6;
}

void BareReadPixels(benchmark::State& state) {
    const int width = int(kPageWidth * double(state.range(0))),
              height = int(kPageHeight * double(state.range(0)));
    auto context = platform::GLContext::create();
    auto framebuffer = context ? platform::Framebuffer::create(*context, width, height) : nullptr;
    if (!framebuffer || !context->makeCurrent()) {
        state.SkipWithError("no OpenGL ES drawable");
        return;
    }
    framebuffer->upload(pattern(framebuffer->byteCount()));
    for (auto _ : state) {
        auto pixels = framebuffer->readPixels();
        benchmark::DoNotOptimize(pixels.data());
    }
    setBytes(state, framebuffer->byteCount());
    framebuffer.reset();
    context->releaseCurrent();
}

void BareTextureUpload(benchmark::State& state) {
    const int width = int(kPageWidth * double(state.range(0))),
              height = int(kPageHeight * double(state.range(0)));
    auto context = platform::GLContext::create();
    if (!context || !context->makeCurrent()) {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    const auto data = pattern(std::size_t(width) * std::size_t(height) * 4);
    for (auto _ : state) {
        auto texture = platform::Texture::fromRGBA(*context, data, width, height);
        glFinish();
        benchmark::DoNotOptimize(texture.get());
    }
    setBytes(state, data.size());
    context->releaseCurrent();
}

// The overlay's bitmap at a stroke's end: ink in a box of a handwritten word
// (400 × 80 points), or all over the page.
std::vector<std::uint8_t> overlayBitmap(double scale, bool wholePage) {
    const int width = int(kPageWidth * scale), height = int(kPageHeight * scale);
    auto data = pattern(std::size_t(width) * std::size_t(height) * 4);
    if (!wholePage) {
        const Rect ink(200 * scale, 300 * scale, 400 * scale, 80 * scale);
        for (int row = 0; row < height; ++row) {
            for (int x = 0; x < width; ++x) {
                if (!ink.contains(Point{x + 0.5, height - row - 0.5})) {
                    std::fill_n(data.begin() + std::ptrdiff_t((std::size_t(row) * width + x) * 4), 4, 0);
                }
            }
        }
    }
    return data;
}

void StrokeHandOver(benchmark::State& state) {
    Bench bench(double(state.range(0)));
    auto& surface = *bench.surface;
    const auto overlay = overlayBitmap(surface.screenScale(), state.range(1) != 0);
    for (auto _ : state) {
        surface.drawMarkerData(overlay, surface.bounds());
        surface.presentRenderBuffer();
        state.PauseTiming();
        bench.rewind();
        state.ResumeTiming();
    }
    setBytes(state, std::size_t(surface.backingWidth()) * std::size_t(surface.backingHeight()) * 4);
}

void StrokeHandOverOverFullFrame(benchmark::State& state) {
    const int scale = int(state.range(0));
    Bench bench(scale);
    auto& surface = *bench.surface;
    const auto overlay = overlayBitmap(surface.screenScale(), true);
    bench_support::CardGridFrame frame(scale);
    frame.render(); // glyphs and paths cached, as in a running app
    std::vector<double> handOvers, frames;
    // Each once an iteration, the order alternating so neither always runs
    // on a warmer cache.
    bool frameFirst = false;
    for (auto _ : state) {
        for (bool isFrame : {frameFirst, !frameFirst}) {
            const auto start = std::chrono::steady_clock::now();
            if (isFrame) {
                frame.render();
                benchmark::DoNotOptimize(frame.buffer().constBits());
            } else {
                surface.drawMarkerData(overlay, surface.bounds());
                surface.presentRenderBuffer();
            }
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
            (isFrame ? frames : handOvers).push_back(took.count());
        }
        frameFirst = !frameFirst;
        state.PauseTiming();
        bench.rewind();
        state.ResumeTiming();
    }
    state.counters["handover_ms"] = bench_support::median(handOvers);
    state.counters["frame_ms"] = bench_support::median(frames);
    state.counters["ratio"] = bench_support::median(handOvers) / bench_support::median(frames);
}

void EraserStroke(benchmark::State& state) {
    Bench bench(double(state.range(0)));
    auto& tools = ToolsManager::sharedToolsManager();
    tools.setSelectedToolType(ToolTypeEraser);
    tools.setToolSize(1);
    bench.surface->drawiOS5Data(pattern(bench.surface->currentPixels()->size()), bench.surface->bounds());
    int touch = 1;
    for (auto _ : state) {
        bench.window->beginTouch(touch, {100, 100});
        for (int i = 1; i <= 200; ++i) {
            // A zigzag across the page, 3 points a move.
            bench.window->moveTouch(touch, {100 + 3.0 * i, 100 + 200 * ((i / 40) % 2) + (i % 40) * 3.0});
        }
        bench.window->endTouch(touch, {700, 300});
        ++touch;
        state.PauseTiming();
        bench.rewind();
        state.ResumeTiming();
    }
    setBytes(state, bench.surface->currentPixels()->size());
}

void Undo(benchmark::State& state) {
    Bench bench(double(state.range(0)));
    auto& surface = *bench.surface;
    surface.drawiOS5Data(pattern(surface.currentPixels()->size()), surface.bounds());
    surface.presentRenderBuffer();
    bench.settle();
    for (auto _ : state) {
        surface.undo();
        surface.currentPixels(); // until the redrawn page is on the drawable
        state.PauseTiming();
        surface.redo();
        surface.currentPixels();
        state.ResumeTiming();
    }
    setBytes(state, surface.currentPixels()->size());
}

} // namespace

BENCHMARK(BareReadPixels)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BareTextureUpload)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(StrokeHandOver)
    ->ArgNames({"scale", "wholePage"})
    ->ArgsProduct({{1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(StrokeHandOverOverFullFrame)->ArgName("scale")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(EraserStroke)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(Undo)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
