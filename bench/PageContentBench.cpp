// Text boxes and pictures on pages, each as a ratio in one process:
// - a key typed (and taken back) in a focused text box on a page with 20
//   text boxes, against the same key in a bare text view, both through
//   their window's key dispatch (goal ≤ 1.3);
// - a 20-page notebook whose pages carry ink, 5 text boxes and 2 pictures,
//   exported as PDF, against the same pages with ink only (goal ≤ 1.5 per
//   page), with the PDF's size;
// - a 12-megapixel photo made ready to place (read, upright, fit, store),
//   against Qt's bare decode and scale of the same file (goal ≤ 1.5).

#include "bench/support/BenchRun.h"
#include "bench/support/ProcessMeasures.h"
#include "bench/support/RunStepping.h"
#include "bench/support/ShareRecorder.h"
#include "editor/PageView.h"
#include "editor/PaintLayer.h"
#include "editor/PhotoIntake.h"
#include "editor/TextBox.h"
#include "editor/TextLayer.h"
#include "editor/ToolsManager.h"
#include "model/FilesUtils.h"
#include "model/Note.h"
#include "model/NotesManager.h"
#include "model/Page.h"
#include "model/StoreElement.h"
#include "model/TextBoxConfiguration.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Folders.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "sharing/ProcessingManager.h"
#include "sharing/ShareItem.h"
#include "tests/support/TestEnvironment.h"

#include <QImageReader>
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

namespace {

using namespace scribora;
using Clock = std::chrono::steady_clock;
using platform::Rect;

// Pages per notebook in the PDF benchmark, and the divisor that turns its totals into per-page
// counters.
constexpr int kPages = 20;

// A fresh home for one benchmark: all folders, scale 1, the papers unpacked, and a 768×1024
// window. The destructor drops the window first and settles, so that work queued by the teardown
// still runs. Only then does it reset the shared notes manager.
struct Home {
    Home() {
        platform::Folders::createAll();
        platform::Screen::mainScreen().setScale(1);
        FilesUtils::createAllSubcategoriesForInApp();
        window = platform::Window::create(Rect(0, 0, 768, 1024));
    }
    ~Home() {
        window.reset();
        settle();
        NotesManager::resetShared();
    }
    // Waits for background dispatch to go idle first, then drains the environment's loop, so that
    // completions posted back from workers run too.
    void settle() {
        platform::Dispatch::waitUntilIdle();
        env.runUntilIdle();
    }
    testing_support::TestEnvironment env;
    std::shared_ptr<platform::Window> window;
};

std::shared_ptr<TextBoxConfiguration> configuration(const std::string& text) {
    auto configuration = ToolsManager::sharedToolsManager().defaultTextBoxConfiguration();
    configuration->setTextValue(text);
    return configuration;
}

// A text-box element with the given frame and default configuration, stored straight into the
// page's model without a view.
void addText(Page& page, const Rect& frame, const std::string& text) {
    auto element = std::make_shared<StoreElement>();
    element->setElementType(StoreElement::TextBox);
    element->setElementFrame(frame);
    element->setElementContent(configuration(text));
    page.addElement(element);
}

// Twenty boxes in two columns of ten, each 360×80, columns 380 apart and rows 90 apart. Box 19 is
// at column 1, row 9, so its frame is (400, 830, 360, 80).
void TextBoxKeyOverBareTextView(benchmark::State& state) {
    Home home;
    auto note = std::make_shared<Note>();
    note->setBackgroundFile("01_Basic/02_Lined.png");
    NotesManager::sharedNotesManager().setCurrentNote(note);
    for (int i = 0; i < 20; ++i) {
        addText(*note->currentPage(), Rect(20 + (i % 2) * 380, 20 + (i / 2) * 90, 360, 80),
                "Box " + std::to_string(i) + " with a line of text");
    }
    // The text tool is made current before the page view exists, so the view is built with it
    // selected.
    ToolsManager::sharedToolsManager().setSelectedToolType(ToolTypeText);
    auto pageView = PageView::create(Rect(0, 44, 768, 960));
    home.window->addSubview(pageView);
    home.settle();
    auto layer = std::static_pointer_cast<TextLayer>(pageView->textLayer());
    // The last box added is "Box 19", the one the bare view copies below.
    auto box = std::static_pointer_cast<TextBox>(layer->boxes().back());
    box->setIsFocuseEnabled(true);
    box->startEdit();

    // The bare view is 40 smaller each way than the box (320×40) and holds the same text as the
    // focused box.
    auto bare = platform::View::create<platform::TextView>(Rect(0, 0, 360 - 40, 80 - 40));
    bare->setFont(platform::Font("HelveticaNeue", 20));
    bare->setText("Box 19 with a line of text");
    auto window = platform::Window::create(Rect(0, 0, 768, 1024));
    window->addSubview(bare);
    bare->becomeFirstResponder();

    // Each iteration sends 20 "a" plus Backspace pairs to the page's window, then the same to the
    // bare window. Each pair undoes itself, so every iteration starts from the same text.
    std::chrono::duration<double> boxed{}, plain{};
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int i = 0; i < 20; ++i) {
            home.window->dispatchText("a");
            home.window->dispatchKey({platform::KeyCode::Backspace, platform::KeyModifierNone, {}});
        }
        const auto middle = Clock::now();
        for (int i = 0; i < 20; ++i) {
            window->dispatchText("a");
            window->dispatchKey({platform::KeyCode::Backspace, platform::KeyModifierNone, {}});
        }
        boxed += middle - start;
        plain += Clock::now() - middle;
    }
    // Each window gets 40 key events per iteration. For example, 0.004 s over 5 iterations gives
    // 0.004 × 1e6 / 200 = 20 µs per key.
    state.counters["box_key_us"] = boxed.count() * 1e6 / (double(state.iterations()) * 40);
    state.counters["bare_key_us"] = plain.count() * 1e6 / (double(state.iterations()) * 40);
    state.counters["ratio"] = boxed / plain;
    // The page view is taken out of the window before the home's destructor drops that window.
    pageView->removeFromSuperview();
}

using Recorder = bench_support::ShareRecorder;

// 20 pages with ink; with content, also 5 text boxes and 2 pictures each,
// every picture a file of its own, as each placing stores one.
std::shared_ptr<Note> notebook(Home& home, bool withContent) {
    // A new note already holds one page, so createPage runs until there are 20.
    auto note = std::make_shared<Note>();
    note->setBackgroundFile("01_Basic/02_Lined.png");
    while (note->pages().size() < kPages) {
        note->createPage();
    }
    NotesManager::sharedNotesManager().setCurrentNote(note);
    // One red bar image serves as the ink for every page. Each page gets a page view only long
    // enough to draw it. Settling after the drawing and after the removal lets that page's
    // background work end before the next page starts.
    platform::BitmapContext ink({768, 960}, 1.0);
    ink.fillRect({100, 300, 500, 6}, platform::Color::fromRGBA(0.8, 0, 0));
    // Counts pictures across all pages, 0 to 39. It shifts each picture's yellow rectangle by 5
    // px, from x 100 to 295, so no two stored images are alike.
    int pictures = 0;
    for (const auto& page : note->pages()) {
        note->setCurrentPage(page);
        auto view = PageView::create(Rect(0, 44, 768, 960));
        home.window->addSubview(view);
        view->paintLayer()->drawImage(ink.image(), Rect(0, 0, 768, 960), true);
        home.settle();
        view->removeFromSuperview();
        view.reset();
        home.settle();
        if (!withContent) {
            continue;
        }
        // Five boxes 120 apart, from y 40 to y 520, above the pictures at y 640.
        for (int i = 0; i < 5; ++i) {
            addText(*page, Rect(40, 40 + i * 120, 600, 100),
                    "A line of typed text on the page, number " + std::to_string(i));
        }
        for (int i = 0; i < 2; ++i, ++pictures) {
            // Opaque, as a photo from the pictures folder is stored.
            platform::BitmapContext photo({640, 480}, 1.0, platform::Opacity::Opaque);
            photo.fillRect({0, 0, 640, 480}, platform::Color::fromRGBA(0.2, 0.5, 0.9));
            photo.fillRect({100.0 + pictures * 5, 100, 200, 150}, platform::Color::fromRGBA(1, 0.8, 0));
            // Each picture is stored as its own file, and the element keeps the stored name as its
            // content.
            const auto pictureName = FilesUtils::storeImage(photo.image());
            auto element = std::make_shared<StoreElement>();
            element->setElementType(StoreElement::Picture);
            element->setElementFrame(Rect(60 + i * 340, 640, 320, 240));
            element->setElementContent(*pictureName);
            page->addElement(element);
        }
    }
    // Put back on the first page, the page a run starts from.
    note->setCurrentPage(note->pages().front());
    return note;
}

void PdfWithContentOverInkOnly(benchmark::State& state) {
    Home home;
    // The renderer is given a view inside the home's window to work in.
    auto host = platform::View::create(Rect(0, 20, 768, 1004));
    home.window->addSubview(host);
    auto renderer = ProcessingManager::create();
    auto recorder = std::make_shared<Recorder>();
    renderer->setView(host);
    // The recorder keeps the last finished item, which is where run reads the PDF's path.
    renderer->setFinishPreparing({recorder, &Recorder::finishPreparing});
    // Processing stays on for the whole benchmark and is switched off after the counters are set.
    ToolsManager::sharedToolsManager().setIsProcessing(true);
    auto inkOnly = notebook(home, false);
    auto full = notebook(home, true);
    // One export: make the note current, start preparing its PDF, then drive the environment until
    // the renderer's run ends. It returns the size of the written file.
    const auto run = [&](const std::shared_ptr<Note>& note) {
        NotesManager::sharedNotesManager().setCurrentNote(note);
        renderer->prepareNoteForSharingPDF(note);
        bench_support::finishRunAsTheApplication(home.env, *renderer);
        return std::filesystem::file_size(*recorder->last->pdfToShare());
    };
    // Each once untimed first, as a share before would: fonts and the paper
    // are loaded, and the heap has grown to a run's pages.
    run(full);
    run(inkOnly);
    // Every iteration exports the full notebook first and the ink-only one second, always in that
    // order. Each gets wall time, the main thread's processor time and the processor time of all
    // threads.
    std::chrono::duration<double> withContent{}, ink{};
    double contentCpu = 0, inkCpu = 0;         // of the main thread, seconds
    double contentProcess = 0, inkProcess = 0; // of all threads
    // Both sizes keep only the last iteration's values.
    std::uintmax_t bytes = 0, inkBytes = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const double startCpu = bench_support::threadSeconds();
        const double startProcess = bench_support::processSeconds();
        bytes = run(full);
        const auto middle = Clock::now();
        const double middleCpu = bench_support::threadSeconds();
        const double middleProcess = bench_support::processSeconds();
        inkBytes = run(inkOnly);
        withContent += middle - start;
        ink += Clock::now() - middle;
        contentCpu += middleCpu - startCpu;
        inkCpu += bench_support::threadSeconds() - middleCpu;
        contentProcess += middleProcess - startProcess;
        inkProcess += bench_support::processSeconds() - middleProcess;
    }
    // Totals are divided by every exported page. For example, 10 iterations make 200 pages, so 4 s
    // of wall time reads as 20 ms per page.
    const double pages = double(state.iterations()) * kPages;
    state.counters["page_ms"] = withContent.count() * 1000 / pages;
    state.counters["ink_page_ms"] = ink.count() * 1000 / pages;
    state.counters["ratio"] = withContent / ink;
    // The main thread's share, and the processor time of all threads: with
    // the encoding and reading on workers, a run is bound by the machine's
    // cores rather than by the main thread.
    state.counters["cpu_page_ms"] = contentCpu * 1000 / pages;
    state.counters["ink_cpu_page_ms"] = inkCpu * 1000 / pages;
    // Compares all threads' processor time for the two notebooks, next to the wall-time ratio
    // above.
    state.counters["process_cpu_ratio"] = contentProcess / inkProcess;
    state.counters["proc_page_ms"] = contentProcess * 1000 / pages;
    state.counters["ink_proc_page_ms"] = inkProcess * 1000 / pages;
    state.counters["pdf_bytes"] = double(bytes);
    state.counters["ink_pdf_bytes"] = double(inkBytes);
    ToolsManager::sharedToolsManager().setIsProcessing(false);
}

void PhotoPlaceOverBareDecode(benchmark::State& state) {
    Home home;
    // A 12-megapixel photo with some detail, as a camera's JPEG.
    QImage pixels(4000, 3000, QImage::Format_RGB32);
    // Red ramps with x, green with y, and blue is the low byte of x XOR y, so the JPEG has fine
    // detail to encode.
    for (int y = 0; y < pixels.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(pixels.scanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            line[x] = qRgb(x * 255 / 4000, y * 255 / 3000, (x ^ y) & 0xff);
        }
    }
    const std::string path = platform::Folders::documentsFolder() + "/photo.jpg";
    // Written once, at quality 90, before the loop; every iteration reads this same file.
    pixels.save(QString::fromStdString(path), "JPEG", 90);

    std::chrono::duration<double> placing{}, bare{};
    for (auto _ : state) {
        const auto start = Clock::now();
        // The placing path, timed first in each iteration. Its width goes to DoNotOptimize so that
        // the work is kept.
        auto prepared = PhotoIntake::processPhoto(path, 1);
        benchmark::DoNotOptimize(prepared.image.pixelWidth());
        const auto middle = Clock::now();
        // The bare reference decodes the whole file and scales it smoothly to 768×576. That size
        // is exactly 0.192 of 4000×3000, so ignoring the aspect ratio does not distort the
        // picture.
        QImage decoded(QString::fromStdString(path));
        auto scaled = decoded.scaled(768, 576, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(scaled.bits());
        placing += middle - start;
        bare += Clock::now() - middle;
        // Each placing may store a file. Deleting it keeps the library folder from filling up
        // across iterations.
        if (prepared.fileName) {
            std::filesystem::remove(FilesUtils::getLibraryFolder() + "/" + *prepared.fileName);
        }
    }
    state.counters["place_ms"] = placing.count() * 1000 / double(state.iterations());
    state.counters["bare_ms"] = bare.count() * 1000 / double(state.iterations());
    state.counters["ratio"] = placing / bare;
}

} // namespace

// Only the key benchmark runs as many iterations as the library chooses. The other two use fixed
// counts passed through bench_support::iterations.
BENCHMARK(TextBoxKeyOverBareTextView)->Unit(benchmark::kMicrosecond);
BENCHMARK(PdfWithContentOverInkOnly)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench_support::iterations(10));
BENCHMARK(PhotoPlaceOverBareDecode)->Unit(benchmark::kMillisecond)->Iterations(bench_support::iterations(5));
