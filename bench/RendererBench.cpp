// The renderer's per-page work on a notebook of 20 (or 100) pages, as
// images (render, JPEG at quality 1.0, file write, then the zip) and as PDF,
// at screen scales 1 and 2, on the mock clock so the 0.1 s pacing costs
// nothing; the notebooks of bench/support/NotebookBench.h.
//
// The ratios time a run and its bare work in turn in one process, so that a
// busy machine weighs on both alike: a page of the zip against one bare JPEG
// encode of the page image, a page of the PDF against reading its painting
// file and encoding that drawing as the PDF stores it. The peak-memory
// counter is the growth of the resident set during the runs.

#include "bench/support/BenchRun.h"
#include "bench/support/NotebookBench.h"
#include "bench/support/ProcessMeasures.h"
#include "platform/graphics/PdfEncodedImage.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace scribora;
using platform::Rect;

using bench_support::Ink;
using bench_support::resetPeakMemory;
using bench_support::statusMegabytes;
using Bench = bench_support::NotebookBench;

Bench makeBench(const benchmark::State& state) {
    return Bench(double(state.range(0)), Ink(state.range(1)), int(state.range(2)));
}

// Per page of the runs: the main thread's CPU time (the Time column over
// the page count gives the wall time); peak_MB is how far the resident set
// rose above where the runs started.
void report(benchmark::State& state, const Bench& bench, double startMegabytes, std::uintmax_t outputBytes) {
    state.counters["main_cpu_per_page"] = benchmark::Counter(
        double(state.iterations()) * bench.pages, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["bytes_per_page"] = double(outputBytes) / bench.pages;
    state.counters["peak_MB"] = statusMegabytes("VmHWM:") - startMegabytes;
}

void runNotebook(benchmark::State& state, bool pdf) {
    Bench bench = makeBench(state);
    resetPeakMemory();
    const double start = statusMegabytes("VmRSS:");
    std::uintmax_t bytes = 0;
    for (auto _ : state) {
        pdf ? bench.renderer->prepareNoteForSharingPDF(bench.note)
            : bench.renderer->prepareNoteForSharing(bench.note);
        bench.finishRun();
        state.PauseTiming();
        bytes = bench.outputSize();
        bench.emptyOutputs();
        state.ResumeTiming();
    }
    report(state, bench, start, bytes);
}

void NotebookAsImages(benchmark::State& state) {
    runNotebook(state, false);
}

void NotebookAsPdf(benchmark::State& state) {
    runNotebook(state, true);
}

// A page view made, rendered with its paper and removed: the part of a
// page's work that comes before the JPEG.
void PageAsImage(benchmark::State& state) {
    Bench bench = makeBench(state);
    for (auto _ : state) {
        bench.renderer->preparePageForSharing(bench.note->currentPage());
    }
}

// One page image of the same size, encoded alone.
void BareJpegEncode(benchmark::State& state) {
    Bench bench = makeBench(state);
    bench.renderer->preparePageForSharing(bench.note->currentPage());
    const platform::Image image = *bench.recorder->last->imageToShare();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto jpeg = image.jpegData(ProcessingManager::kJpegQuality);
        bytes = jpeg.size();
        benchmark::DoNotOptimize(jpeg.data());
    }
    state.counters["output_bytes"] = double(bytes);
}

void reportRatio(benchmark::State& state, const Bench& bench, std::chrono::duration<double> run,
                 std::chrono::duration<double> bare) {
    const double pages = double(state.iterations()) * bench.pages;
    state.counters["page_ms"] = run.count() * 1000 / pages;
    state.counters["bare_ms"] = bare.count() * 1000 / pages;
    state.counters["ratio"] = run / bare;
}

// A notebook run as images (zip included) and as many bare encodes of one
// page image, timed in turn.
void PageJpegOverBareEncode(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Bench bench = makeBench(state);
    bench.renderer->preparePageForSharing(bench.note->currentPage());
    const platform::Image image = *bench.recorder->last->imageToShare();
    bench.warmUp(false);
    std::chrono::duration<double> run{}, bare{};
    for (auto _ : state) {
        const auto start = Clock::now();
        bench.renderer->prepareNoteForSharing(bench.note);
        bench.finishRun();
        const auto ran = Clock::now();
        bench.emptyOutputs();
        const auto emptied = Clock::now();
        for (int i = 0; i < bench.pages; ++i) {
            const auto jpeg = image.jpegData(ProcessingManager::kJpegQuality);
            benchmark::DoNotOptimize(jpeg.data());
        }
        run += ran - start;
        bare += Clock::now() - emptied;
    }
    reportRatio(state, bench, run, bare);
}

// A notebook run as PDF and, for as many pages, the bare work of a page:
// its painting file read and the drawing encoded once the way the document
// stores it (lossless colour and mask).
void PdfPageOverBareWork(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Bench bench = makeBench(state);
    const double scale = platform::Screen::mainScreen().scale();
    const auto painting = bench.paintingPath();
    const platform::Size size = ProcessingManager::pageViewFrame().size;
    const int width = int(std::lround(size.width * scale)), height = int(std::lround(size.height * scale));
    bench.warmUp(true);
    std::chrono::duration<double> run{}, bare{};
    std::uintmax_t bytes = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        bench.renderer->prepareNoteForSharingPDF(bench.note);
        bench.finishRun();
        const auto ran = Clock::now();
        bytes = bench.outputSize();
        bench.emptyOutputs();
        const auto emptied = Clock::now();
        for (int i = 0; i < bench.pages; ++i) {
            const auto drawing = platform::Image::fromRawRGBAFile(painting, width, height, scale);
            const auto encoded = platform::PdfEncodedImage::encodeLossless(drawing.qimage());
            benchmark::DoNotOptimize(encoded.color.data());
        }
        run += ran - start;
        bare += Clock::now() - emptied;
    }
    reportRatio(state, bench, run, bare);
    state.counters["bytes_per_page"] = double(bytes) / bench.pages;
}

} // namespace

// Arguments: screen scale, ink (0 one stroke a page, 1 heavy), pages.
// A scale-2 run and its bare work take about a second, so by default the
// ratio would rest on two or three runs, and one slowed by other work on a
// shared machine would set it; it is taken over a dozen or more.
BENCHMARK(PdfPageOverBareWork)
    ->ArgNames({"scale", "heavy", "pages"})
    ->ArgsProduct({{1, 2}, {1}, {20}})
    ->MinTime(bench_support::quickPass() ? 1e-6 : 6)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PageJpegOverBareEncode)
    ->ArgNames({"scale", "heavy", "pages"})
    ->ArgsProduct({{1, 2}, {0, 1}, {20}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(NotebookAsPdf)
    ->ArgNames({"scale", "heavy", "pages"})
    ->ArgsProduct({{1, 2}, {0, 1}, {20}})
    ->Args({1, 1, 100})
    ->Args({2, 1, 100})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(NotebookAsImages)
    ->ArgNames({"scale", "heavy", "pages"})
    ->ArgsProduct({{1, 2}, {0, 1}, {20}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PageAsImage)
    ->ArgNames({"scale", "heavy", "pages"})
    ->ArgsProduct({{1, 2}, {0, 1}, {1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BareJpegEncode)
    ->ArgNames({"scale", "heavy", "pages"})
    ->ArgsProduct({{1, 2}, {0, 1}, {1}})
    ->Unit(benchmark::kMillisecond);
