// The renderer's per-page work for a 20-page notebook with a pen stroke on
// every page, as images (render, JPEG at quality 1.0, file write, then the
// zip) and as PDF (render into the document in memory, then one write), at
// screen scales 1 and 2, on the mock clock so the 0.1 s pacing costs
// nothing. Beside them, a page view made, rendered and removed alone, and
// the bare JPEG encode of one page image of the same size: a page's JPEG
// work should cost at most twice that. The counters give the time per page
// and the output's size; PageJpegOverBareEncode times a notebook run and as
// many bare encodes in turn and gives their ratio.

#include "editor/PageView.h"
#include "editor/ToolsManager.h"
#include "model/FilesUtils.h"
#include "model/Note.h"
#include "model/NotesManager.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Folders.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "sharing/ProcessingManager.h"
#include "sharing/ShareItem.h"
#include "tests/support/TestEnvironment.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

using namespace scribora;
using platform::Rect;

constexpr int kPages = 20;

struct Recorder {
    void finishPreparing(const std::shared_ptr<ShareItem>& item) { last = item; }
    std::shared_ptr<ShareItem> last;
};

// A notebook of 20 stroked pages on a lined paper, current, and a renderer
// laying its page views on a host view.
class Bench {
public:
    explicit Bench(double scale) {
        platform::Folders::createAll();
        platform::Screen::mainScreen().setScale(scale);
        FilesUtils::createAllSubcategoriesForInApp();
        auto& tools = ToolsManager::sharedToolsManager();
        tools.setSelectedToolType(ToolTypePen);
        tools.setToolColor(7);
        tools.setToolSize(8);

        window = platform::Window::create(Rect(0, 0, 768, 1024));
        host = platform::View::create(Rect(0, 20, 768, 1004));
        window->addSubview(host);
        note = std::make_shared<Note>();
        note->setNoteTitle(std::string("Bench"));
        note->setBackgroundFile("01_Basic/02_Lined.png");
        while (note->pages().size() < kPages) {
            note->createPage();
        }
        NotesManager::sharedNotesManager().setCurrentNote(note);
        for (int i = 0; i < kPages; ++i) {
            note->setCurrentPage(note->pages()[std::size_t(i)]);
            drawStroke(100 + 40 * i, i);
        }
        note->setCurrentPage(note->pages().front());
        tools.setIsProcessing(true);

        renderer->setView(host);
        renderer->setFinishPreparing({recorder, &Recorder::finishPreparing});
    }
    ~Bench() {
        renderer.reset();
        host.reset();
        window.reset();
        settle();
        ToolsManager::sharedToolsManager().setIsProcessing(false);
        NotesManager::resetShared();
        platform::Screen::mainScreen().setScale(1);
    }

    void settle() {
        platform::Dispatch::waitUntilIdle();
        env.runUntilIdle();
    }
    void finishRun() {
        while (renderer->isPreparingNote()) {
            env.advance(ProcessingManager::kStepDelay);
        }
    }
    std::uintmax_t outputSize() const {
        const auto& path =
            recorder->last->pdfToShare() ? recorder->last->pdfToShare() : recorder->last->zipToShare();
        return path ? std::filesystem::file_size(*path) : 0;
    }

    testing_support::TestEnvironment env;
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<platform::View> host;
    std::shared_ptr<Note> note;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<ProcessingManager> renderer = ProcessingManager::create();

private:
    void drawStroke(double y, int id) {
        const double top = 20 + PageView::kEditorBarHeight;
        auto pageView = PageView::create(Rect(0, top, 768, 960));
        window->addSubview(pageView);
        settle();
        window->beginTouch(id, {100, top + y});
        for (double x = 150; x <= 650; x += 25) {
            window->moveTouch(id, {x, top + y + (int(x) % 50 ? 15 : -15)});
        }
        window->endTouch(id, {650, top + y});
        platform::BitmapContext frame({768, 1024}, platform::Screen::mainScreen().scale());
        window->renderFrame(frame);
        settle();
        pageView->removeFromSuperview();
        pageView.reset();
        settle();
    }
};

void report(benchmark::State& state, std::uintmax_t bytes) {
    state.counters["per_page"] = benchmark::Counter(
        double(state.iterations()) * kPages, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["output_bytes"] = double(bytes);
}

void NotebookAsImages(benchmark::State& state) {
    Bench bench(double(state.range(0)));
    for (auto _ : state) {
        bench.renderer->prepareNoteForSharing(bench.note);
        bench.finishRun();
    }
    report(state, bench.outputSize());
    std::uintmax_t pageBytes = 0;
    for (const auto& file : bench.recorder->last->filesToShare()) {
        pageBytes += std::filesystem::file_size(file);
    }
    state.counters["page_jpeg_bytes"] = double(pageBytes) / kPages;
}

// A page view made, rendered with its paper and removed: the part of a
// page's work that comes before the JPEG.
void PageAsImage(benchmark::State& state) {
    Bench bench(double(state.range(0)));
    for (auto _ : state) {
        bench.renderer->preparePageForSharing(bench.note->currentPage());
    }
}

void NotebookAsPdf(benchmark::State& state) {
    Bench bench(double(state.range(0)));
    for (auto _ : state) {
        bench.renderer->prepareNoteForSharingPDF(bench.note);
        bench.finishRun();
    }
    report(state, bench.outputSize());
}

// One page image of the same size, encoded alone.
void BareJpegEncode(benchmark::State& state) {
    Bench bench(double(state.range(0)));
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

// A notebook run as images (zip included) and as many bare encodes of one
// page image, timed in turn, so that a busy machine weighs on both alike.
void PageJpegOverBareEncode(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Bench bench(double(state.range(0)));
    bench.renderer->preparePageForSharing(bench.note->currentPage());
    const platform::Image image = *bench.recorder->last->imageToShare();
    std::chrono::duration<double> run{}, bare{};
    for (auto _ : state) {
        const auto start = Clock::now();
        bench.renderer->prepareNoteForSharing(bench.note);
        bench.finishRun();
        const auto ran = Clock::now();
        for (int i = 0; i < kPages; ++i) {
            const auto jpeg = image.jpegData(ProcessingManager::kJpegQuality);
            benchmark::DoNotOptimize(jpeg.data());
        }
        run += ran - start;
        bare += Clock::now() - ran;
    }
    const double pages = double(state.iterations()) * kPages;
    state.counters["page_ms"] = run.count() * 1000 / pages;
    state.counters["bare_ms"] = bare.count() * 1000 / pages;
    state.counters["ratio"] = run / bare;
}

} // namespace

BENCHMARK(PageJpegOverBareEncode)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(NotebookAsImages)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(NotebookAsPdf)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(PageAsImage)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BareJpegEncode)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
