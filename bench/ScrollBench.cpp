// Scrolling cost: a full-screen scroll view of 200 image cells moved one
// screen per frame at scale 2, against a static frame of the same views
// drawn in the same iteration. Goal: a scrolled frame at most 1.5 times a
// static one (the "vs_static" counter).
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PaintDeviceContext.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"

#include <benchmark/benchmark.h>
#include <chrono>

using namespace platform;

namespace {

// 200 cells in 4 columns give 50 rows of 256 points, a content height of 12,800 points against a
// 1024-point screen.
constexpr int kCells = 200;
constexpr int kColumns = 4;
constexpr double kCellWidth = 192, kCellHeight = 256;

// Each cell gets its own thumbnail: red rises and blue falls by 0.003 per index (i = 199 gives
// 0.797 and 0.203), so neighbouring images differ.
Image thumbnail(int i) {
    BitmapContext ctx({176, 220}, 2, Opacity::Opaque);
    ctx.fillRect(Rect(0, 0, 176, 220), Color::fromWhite(0.97));
    ctx.fillRect(Rect(12, 12, 152, 196), Color::fromRGBA(0.2 + 0.003 * i, 0.5, 0.8 - 0.003 * i));
    ctx.strokeRect(Rect(0.5, 0.5, 175, 219), Color::fromWhite(0.6), 1);
    return ctx.image();
}

struct Scene {
    std::shared_ptr<Window> window = Window::create(Rect(0, 0, 768, 1024));
    std::shared_ptr<ScrollView> scroll = View::create<ScrollView>(Rect(0, 0, 768, 1024));

    Scene() {
        window->setBackgroundColor(Color::fromWhite(0.3));
        window->addSubview(scroll);
        // Rounds the row count up, so a last partial row would still fit: (200 + 3) / 4 = 50.
        const int rows = (kCells + kColumns - 1) / kColumns;
        scroll->setContentSize({768, rows * kCellHeight});
        for (int i = 0; i < kCells; ++i) {
            auto cell = View::create(
                Rect((i % kColumns) * kCellWidth, (i / kColumns) * kCellHeight, kCellWidth, kCellHeight));
            cell->setBackgroundColor(Color::fromRGBA(0.45, 0.32, 0.2));
            auto image = View::create<ImageView>(Rect(8, 8, 176, 220));
            image->setImage(thumbnail(i));
            cell->addSubview(image);
            scroll->addSubview(cell);
        }
    }
};

void BM_ScrollOneScreenPerFrame(benchmark::State& state) {
    testing_support::TestEnvironment env;
    // Two identical scenes. The still one never moves and gives the static baseline; only the
    // scrolled one has its offset changed.
    Scene scrolled, still;
    const int scale = 2;
    QImage buffer(768 * scale, 1024 * scale, QImage::Format_ARGB32_Premultiplied);
    const double end = scrolled.scroll->maximumContentOffset().y;
    double y = 0;
    double scrolledSeconds = 0, staticSeconds = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        auto t0 = Clock::now();
        {
            // The frame context lives in its own block, so it is destroyed before the next clock
            // reading, and finishing the painting is counted in this frame.
            PaintDeviceContext frame(&buffer, {768, 1024}, 1.0, scale);
            still.window->renderFrame(frame);
        }
        auto t1 = Clock::now();
        // The offset steps one screen (1024 points) at a time. When the next step would pass the
        // last reachable offset, it goes back to 0, so every frame shows new content.
        y = y + 1024 > end ? 0 : y + 1024;
        scrolled.scroll->setContentOffset({0, y});
        {
            PaintDeviceContext frame(&buffer, {768, 1024}, 1.0, scale);
            scrolled.window->renderFrame(frame);
        }
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(buffer.constBits());
        const double s = std::chrono::duration<double>(t2 - t1).count();
        staticSeconds += std::chrono::duration<double>(t1 - t0).count();
        scrolledSeconds += s;
        // Manual time makes the reported Time column the scrolled frame alone. The static frame
        // drawn in the same iteration appears only through the counters.
        state.SetIterationTime(s);
    }
    state.counters["static_ms"] = 1000 * staticSeconds / double(state.iterations());
    // Guards against dividing by zero when no static time was gathered.
    state.counters["vs_static"] = staticSeconds > 0 ? scrolledSeconds / staticSeconds : 0;
}
BENCHMARK(BM_ScrollOneScreenPerFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
