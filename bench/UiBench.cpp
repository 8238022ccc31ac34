// The view layer's frame: rendering a full 768 × 1024 window of 200 views
// (backgrounds, corners, borders, labels, clipping, a few transforms and
// faded views) and hit testing in it. Target: a frame well inside 8 ms.
#include "bench/support/CardGridFrame.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"

#include <benchmark/benchmark.h>
#include <cstdlib>

using namespace platform;

namespace {

// The host's path: one frame buffer kept from frame to frame.
void BM_RenderFullFrame(benchmark::State& state) {
    testing_support::TestEnvironment env;
    bench_support::CardGridFrame frame(int(state.range(0)));
    for (auto _ : state) {
        frame.render();
        benchmark::DoNotOptimize(frame.buffer().constBits());
    }
}
BENCHMARK(BM_RenderFullFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A fresh bitmap each time (a thumbnail or an exported page).
void BM_RenderIntoNewBitmap(benchmark::State& state) {
    testing_support::TestEnvironment env;
    auto window = bench_support::makeCardGridWindow();
    for (auto _ : state) {
        BitmapContext frame(window->bounds().size, 1.0, Opacity::Opaque);
        window->renderInContext(frame);
        benchmark::DoNotOptimize(frame.qimage().constBits());
    }
}
BENCHMARK(BM_RenderIntoNewBitmap)->Unit(benchmark::kMillisecond);

void BM_HitTest(benchmark::State& state) {
    testing_support::TestEnvironment env;
    auto window = bench_support::makeCardGridWindow();
    int i = 0;
    for (auto _ : state) {
        Point p{double((i * 37) % 768), double((i * 53) % 1024)};
        benchmark::DoNotOptimize(window->hitTest(p, nullptr));
        ++i;
    }
}
BENCHMARK(BM_HitTest)->Unit(benchmark::kMicrosecond);

} // namespace
