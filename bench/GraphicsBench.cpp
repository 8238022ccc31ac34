// Costs of the drawing helpers that run per frame or per page: label text,
// stretchable button backgrounds, raw snapshot conversions, the page JPEG
// and the read of a stored picture.
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/PngDecoder.h"

#include <QImageReader>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

using namespace platform;

namespace {

// A 30 x 30 point blue rounded rectangle at scale 2. The two 6s in the cap insets match the corner
// radius, so the rounded ends stay whole and only the middle stretches when it is drawn into the
// 74-point-wide rects below.
Image buttonBackground() {
    BitmapContext context({30, 30}, 2.0);
    context.fillRoundedRect({0, 0, 30, 30}, 6, Color::fromRGBA(0.2, 0.4, 0.8));
    return context.image().resizableImageWithCapInsets({0, 6, 0, 6});
}

// A page-sized picture with some structure, so that codecs do real work.
Image pageImage() {
    // The context is opaque at scale 2, so the picture is 1536 x 1920 pixels.
    BitmapContext context({768, 960}, 2.0, Opacity::Opaque);
    context.fillRect({0, 0, 768, 960}, Color::white());
    // There are 40 rules, 24 points apart from y = 30. The last one lands at 30 + 39 * 24 = 966,
    // just past the 960-point page.
    for (int i = 0; i < 40; ++i)
        context.strokeLine({0, 30.0 + i * 24}, {768, 30.0 + i * 24}, Color::fromRGBA(0.6, 0.7, 0.9), 1);
    // The modulos keep every 20-point ellipse on the page: x below 740 and y below 930. For
    // example, i = 20 gives (0, 130). The 0.7 alpha makes each one blend with what is under it.
    for (int i = 0; i < 200; ++i)
        context.fillEllipse({double(i * 37 % 740), double(i * 53 % 930), 20, 20},
                            Color::fromRGBA(0.1, 0.1, 0.5, 0.7));
    return context.image();
}

// The scale argument is 1 or 2. The 200 labels fill 4 columns of 192 points and 50 rows of 20
// points, so the last row ends at y = 1000, inside the 1024-point context.
void BM_DrawLabels200(benchmark::State& state) {
    BitmapContext context({768, 1024}, double(state.range(0)));
    TextStyle style;
    style.font = Font("Helvetica-Bold", 18);
    style.color = Color::white();
    style.alignment = TextAlignment::Center;
    style.shadowColor = Color::fromRGBA(0.36, 0.23, 0.14);
    style.shadowOffset = {1, 1};
    std::vector<std::string> titles;
    for (int i = 0; i < 200; ++i)
        titles.push_back("Notebook " + std::to_string(i));
    // The titles and the style are built before the loop, so only the drawing is timed.
    for (auto _ : state) {
        for (int i = 0; i < 200; ++i)
            context.drawText(titles[i], Rect(i % 4 * 192, i / 4 * 20, 192, 20), style);
    }
}
BENCHMARK(BM_DrawLabels200)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Distinct titles, more than the layout cache keeps, so every one is laid out.
void BM_MeasureWrappedTitle(benchmark::State& state) {
    // The titles are all distinct. `next` wraps modulo 5000, so consecutive calls never measure
    // the same string, and each one is fitted into 192 x 50 points.
    const Font font("Helvetica", 12);
    std::vector<std::string> titles;
    for (int i = 0; i < 5000; ++i)
        titles.push_back("A paper title long enough to wrap " + std::to_string(i));
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(sizeWithFont(titles[next], font, {192, 50}));
        next = (next + 1) % titles.size();
    }
}
BENCHMARK(BM_MeasureWrappedTitle)->Unit(benchmark::kMicrosecond);

// There are 100 buttons in 10 columns spaced 76 points apart and rows 40 points apart. Each is 74
// x 30, so the 30-point background is stretched across the width.
void BM_DrawStretchableButtons100(benchmark::State& state) {
    BitmapContext context({768, 1024}, 2.0);
    const Image background = buttonBackground();
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i)
            context.drawImage(background, Rect(i % 10 * 76, i / 10 * 40, 74, 30));
    }
}
BENCHMARK(BM_DrawStretchableButtons100)->Unit(benchmark::kMillisecond);

// Each iteration converts the whole page image into raw RGBA bytes; DoNotOptimize keeps the result
// from being discarded.
void BM_RawRGBAFromPage(benchmark::State& state) {
    const Image page = pageImage();
    for (auto _ : state)
        benchmark::DoNotOptimize(page.rawRGBA());
}
BENCHMARK(BM_RawRGBAFromPage)->Unit(benchmark::kMillisecond);

// The raw bytes are taken once, outside the loop. Each iteration rebuilds an image with the
// source's pixel size and the same scale of 2.
void BM_PageFromRawRGBA(benchmark::State& state) {
    const Image page = pageImage();
    const auto raw = page.rawRGBA();
    for (auto _ : state)
        benchmark::DoNotOptimize(Image::fromRawRGBA(raw, page.pixelWidth(), page.pixelHeight(), 2.0));
}
BENCHMARK(BM_PageFromRawRGBA)->Unit(benchmark::kMillisecond);

// Encodes the page as JPEG at quality 0.8 on every iteration.
void BM_PageJpeg(benchmark::State& state) {
    const Image page = pageImage();
    for (auto _ : state)
        benchmark::DoNotOptimize(page.jpegData(0.8));
}
BENCHMARK(BM_PageJpeg)->Unit(benchmark::kMillisecond);

// A photo as photo intake stores it: 768 x 960, opaque, PNG at the fast
// level, with the fine noise of a camera picture. Read directly and by Qt.
void BM_StoredPhotoReadOverQt(benchmark::State& state) {
    // A linear congruential step feeds each pixel 0 to 11 levels of noise on top of slow
    // horizontal, vertical and diagonal gradients.
    QImage photo(768, 960, QImage::Format_RGB32);
    unsigned seed = 1;
    for (int y = 0; y < photo.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            seed = seed * 1103515245u + 12345u;
            const int noise = int(seed >> 16) % 12;
            row[x] = qRgb((x / 3 + noise) & 0xff, (y / 4 + noise) & 0xff, ((x + y) / 7 + noise) & 0xff);
        }
    }
    // The PNG is encoded and written to TMPDIR, or to /tmp when it is unset, before the loop, so
    // neither step is timed.
    const auto png = Image(photo).pngData();
    const std::string path =
        std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/scribora-bench-photo.png";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    using Clock = std::chrono::steady_clock;
    std::chrono::duration<double> direct{}, byQt{};
    // Each iteration reads the same file twice. `middle` splits the time between the direct read
    // and Qt's reader, and the two totals are kept apart.
    for (auto _ : state) {
        const auto start = Clock::now();
        QImage pixels;
        if (!readPlainPng(path, 1 << 24, pixels))
            state.SkipWithError("the direct read refused the photo");
        const auto middle = Clock::now();
        QImageReader reader(QString::fromStdString(path));
        benchmark::DoNotOptimize(reader.read());
        direct += middle - start;
        byQt += Clock::now() - middle;
    }
    // The temporary photo file is deleted once all iterations are done.
    std::remove(path.c_str());
    state.counters["direct_ms"] = direct.count() * 1000 / double(state.iterations());
    state.counters["qt_ms"] = byQt.count() * 1000 / double(state.iterations());
    // This is the ratio of the two summed durations; a value below 1 means the direct read was
    // faster.
    state.counters["ratio"] = direct / byQt;
    // Reports the encoded file size, so the read times can be judged against it.
    state.counters["png_bytes"] = double(png.size());
}
BENCHMARK(BM_StoredPhotoReadOverQt)->Unit(benchmark::kMillisecond);

} // namespace
