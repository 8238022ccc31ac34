// The view layer's frame: rendering a full 768 × 1024 window of 200 views
// (backgrounds, corners, borders, labels, clipping, a few transforms and
// faded views) and hit testing in it. Target: a frame well inside 8 ms.
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/Label.h"
#include "platform/ui/PaintDeviceContext.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"

#include <benchmark/benchmark.h>
#include <cstdlib>

using namespace platform;

namespace {

// A grid of 40 cells, each a rounded, bordered card with a label, a badge
// and a clipped strip: 1 + 40 × 5 = 201 views under the window.
std::shared_ptr<Window> makeWindow() {
    auto window = Window::create(Rect(0, 0, 768, 1024));
    window->setBackgroundColor(Color::fromRGBA(0.45, 0.32, 0.2));
    auto grid = View::create(Rect(0, 44, 768, 980));
    window->addSubview(grid);
    for (int i = 0; i < 40; ++i) {
        double x = 14 + (i % 4) * 188, y = 10 + (i / 4) * 96;
        auto card = View::create(Rect(x, y, 176, 88));
        card->setBackgroundColor(Color::fromWhite(0.96));
        card->setCornerRadius(8);
        card->setBorderWidth(1);
        card->setBorderColor(Color::fromWhite(0.7));
        if (i % 7 == 0) {
            card->setTransform(AffineTransform::rotation(0.05));
        }
        auto label = View::create<Label>(Rect(10, 8, 156, 22));
        label->setText("Notebook " + std::to_string(i + 1));
        label->setFont(Font("Helvetica-Bold", 16));
        auto date = View::create<Label>(Rect(10, 32, 156, 18));
        date->setText("Today, 9:05");
        date->setFont(Font("Helvetica", 13));
        date->setTextColor(Color::fromWhite(0.45));
        auto badge = View::create(Rect(146, 60, 20, 20));
        badge->setBackgroundColor(Color::fromRGBA(0.9, 0.2, 0.2));
        badge->setCornerRadius(10);
        auto strip = View::create(Rect(10, 60, 120, 20));
        strip->setClipsToBounds(true);
        strip->setBackgroundColor(Color::fromRGBA(0.2, 0.5, 0.9, 0.5));
        if (i % 5 == 0) {
            strip->setAlpha(0.6);
        }
        card->addSubview(label);
        card->addSubview(date);
        card->addSubview(badge);
        card->addSubview(strip);
        grid->addSubview(card);
    }
    return window;
}

// The host's path: one frame buffer kept from frame to frame.
void BM_RenderFullFrame(benchmark::State& state) {
    testing_support::TestEnvironment env;
    auto window = makeWindow();
    const int scale = int(state.range(0));
    QImage buffer(768 * scale, 1024 * scale, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        PaintDeviceContext frame(&buffer, window->bounds().size, 1.0, scale);
        window->renderFrame(frame);
        benchmark::DoNotOptimize(buffer.constBits());
    }
}
BENCHMARK(BM_RenderFullFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A fresh bitmap each time (a thumbnail or an exported page).
void BM_RenderIntoNewBitmap(benchmark::State& state) {
    testing_support::TestEnvironment env;
    auto window = makeWindow();
    for (auto _ : state) {
        BitmapContext frame(window->bounds().size, 1.0, Opacity::Opaque);
        window->renderInContext(frame);
        benchmark::DoNotOptimize(frame.qimage().constBits());
    }
}
BENCHMARK(BM_RenderIntoNewBitmap)->Unit(benchmark::kMillisecond);

void BM_HitTest(benchmark::State& state) {
    testing_support::TestEnvironment env;
    auto window = makeWindow();
    int i = 0;
    for (auto _ : state) {
        Point p{double((i * 37) % 768), double((i * 53) % 1024)};
        benchmark::DoNotOptimize(window->hitTest(p, nullptr));
        ++i;
    }
}
BENCHMARK(BM_HitTest)->Unit(benchmark::kMicrosecond);

} // namespace
