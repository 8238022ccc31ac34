// The library grid while scrolling: 200 notebooks in NoteCells at scale 2,
// moved one screen per frame, their thumbnails read in the background and
// applied as the main loop turns.
//
// BM_LibraryScroll: a scrolled frame (offset, layout, the thumbnails that
// arrived, painting) against a static frame of a library screen drawn in the
// same iteration, both in the main thread's processor time (the machine's
// other load and the background reads stay out of it). Goal: "vs_static" at
// most 1.5. With the argument 1 every frame waits for its thumbnails before
// painting, so each frame applies and paints a whole screen of new pictures.
// BM_LibraryScrollMemory: resident memory, the peak over the frames, after
// scrolling past 20 notebooks and after 1,000; "growth_mb" must stay near 0.
#include "bench/support/BenchRun.h"
#include "bench/support/ProcessMeasures.h"
#include "bench/support/StoredNotebooks.h"
#include "model/FilesUtils.h"
#include "model/Note.h"
#include "model/NotesManager.h"
#include "model/Page.h"
#include "platform/foundation/Dispatch.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/PaintDeviceContext.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "shell/NoteCell.h"
#include "shell/QVColumnTableView.h"
#include "tests/support/TestEnvironment.h"

#include <QImage>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>

using namespace platform;
using namespace scribora;

namespace {

constexpr int kNotebooks = 200;
constexpr double kScreenHeight = 980;

Image drawn(Size size, double scale, int seed, bool opaque) {
    BitmapContext ctx(size, scale, opaque ? Opacity::Opaque : Opacity::Transparent);
    if (opaque) {
        ctx.fillRect(Rect(Point{}, size), Color::fromRGBA(0.99, 0.98, 0.94, 1));
    }
    for (int y = 30; y < size.height; y += 18) {
        ctx.fillRect(Rect(8, y, size.width - 16, 1), Color::fromRGBA(0.6, 0.7, 0.85, 1));
    }
    ctx.fillRect(Rect(20, 40 + (seed % 9) * 18, 120, 5), Color::fromRGBA(0.1, 0.2, 0.6, 1));
    return ctx.image();
}

// Notebooks whose page thumbnails and paper exist only as files, as after a start.
std::vector<std::shared_ptr<Note>> makeLibrary() {
    const std::string paperFolder = FilesUtils::getInAppFolder() + "/01_Lines";
    std::filesystem::create_directories(paperFolder);
    drawn({192, 240}, 2, 0, true).qimage().save(QString::fromStdString(paperFolder + "/thumb.png"));
    std::vector<std::shared_ptr<Note>> notes;
    for (int i = 0; i < kNotebooks; ++i) {
        auto note = std::make_shared<Note>();
        note->setIsNewly(false);
        note->setNoteTitle("Notebook " + std::to_string(i));
        note->setDateCreated(Date::dateWithTimeIntervalSince1970(1797238800.0 + i));
        if (i % 3 == 1) {
            note->createPage();
        }
        note->setBackgroundThumbFile("01_Lines/thumb.png");
        bench_support::storeThumbnailFile(*note->pages().front(), note->noteID(),
                                          drawn({192, 240}, 2, i, false));
        notes.push_back(note);
    }
    return notes;
}

class Library : public QVColumnTableViewDataSource {
public:
    std::vector<std::shared_ptr<Note>> notes;
    int numberOfPositionsInColumnTableView(QVColumnTableView&) override {
        return static_cast<int>(notes.size());
    }
    std::shared_ptr<QVColumnTableViewCell> cellForPositionAtIndex(QVColumnTableView& grid,
                                                                  int position) override {
        auto cell = std::static_pointer_cast<NoteCell>(grid.dequeueReusableCellWithIdentifier("CellID"));
        if (!cell) {
            cell = View::create<NoteCell>(1, std::string("CellID"));
            cell->setSelectedBackgroundView(nullptr);
        }
        cell->setCellType(0);
        cell->setUserData(notes[static_cast<std::size_t>(position)]);
        return cell;
    }
};

struct Scene {
    std::shared_ptr<Window> window = Window::create(Rect(0, 0, 768, 1024));
    std::shared_ptr<Library> library = std::make_shared<Library>();
    std::shared_ptr<QVColumnTableView> grid =
        View::create<QVColumnTableView>(Rect(0, 44, 768, kScreenHeight));

    explicit Scene(std::vector<std::shared_ptr<Note>> notes) {
        library->notes = std::move(notes);
        window->setBackgroundColor(Color::fromRGBA(0.42, 0.3, 0.2, 1));
        grid->setBackgroundColor(Color::clear());
        grid->setRowHeight(332);
        grid->setMinimumColumnWidth(256);
        grid->setDataSource(library);
        window->addSubview(grid);
        grid->layoutIfNeeded();
    }
    // The next screen down, back to the top after the last.
    void scrollOneScreen() {
        const double end = grid->contentSize().height - kScreenHeight;
        const double y = grid->contentOffset().y + kScreenHeight;
        grid->setContentOffset({0, y > end ? 0 : y});
    }
};

double residentMegabytes() {
    return bench_support::statusMegabytes("VmRSS:");
}

// The main thread's own processor time: what a frame costs it, whatever
// else the machine runs (the thumbnail reads run on other threads).
using bench_support::threadSeconds;

void BM_LibraryScrollMemory(benchmark::State& state) {
    testing_support::TestEnvironment env;
    Screen::mainScreen().setScale(2);
    NotesManager::resetShared();
    Scene scene(makeLibrary());
    env.runUntilIdle();
    const int perScreen = scene.grid->lastVisiblePosition() - scene.grid->firstVisiblePosition() + 1;
    QImage buffer(768 * 2, 1024 * 2, QImage::Format_ARGB32_Premultiplied);
    // Scrolls until `notebooks` have come on screen; the peak resident size over the frames.
    auto scrollPast = [&](int notebooks) {
        double peak = 0;
        for (int seen = 0; seen < notebooks; seen += perScreen) {
            scene.scrollOneScreen();
            env.loop().runDue();
            PaintDeviceContext frame(&buffer, {768, 1024}, 1.0, 2);
            scene.window->renderFrame(frame);
            peak = std::max(peak, residentMegabytes());
        }
        env.runUntilIdle();
        return std::max(peak, residentMegabytes());
    };
    double after20 = 0, after1000 = 0;
    for (auto _ : state) {
        after20 = scrollPast(20);
        after1000 = scrollPast(1000);
    }
    state.counters["peak_mb_20"] = after20;
    state.counters["peak_mb_1000"] = after1000;
    state.counters["growth_mb"] = after1000 - after20;
    Screen::mainScreen().setScale(1);
}
BENCHMARK(BM_LibraryScrollMemory)->Iterations(bench_support::iterations(3))->Unit(benchmark::kMillisecond);

void BM_LibraryScroll(benchmark::State& state) {
    testing_support::TestEnvironment env;
    Screen::mainScreen().setScale(2);
    NotesManager::resetShared();
    const auto notes = makeLibrary();
    Scene scrolled(notes), still(notes);
    env.runUntilIdle(); // the still screen's thumbnails are in
    QImage buffer(768 * 2, 1024 * 2, QImage::Format_ARGB32_Premultiplied);
    const bool waitForThumbnails = state.range(0) != 0;
    double scrolledSeconds = 0, staticSeconds = 0;
    for (auto _ : state) {
        const double t0 = threadSeconds();
        {
            PaintDeviceContext frame(&buffer, {768, 1024}, 1.0, 2);
            still.window->renderFrame(frame);
        }
        const double t1 = threadSeconds();
        scrolled.scrollOneScreen();
        if (waitForThumbnails) {
            scrolled.window->layoutIfNeeded();
            Dispatch::waitUntilIdle(); // the main thread sleeps: no processor time
        }
        env.loop().runDue(); // thumbnails that arrived meanwhile
        {
            PaintDeviceContext frame(&buffer, {768, 1024}, 1.0, 2);
            scrolled.window->renderFrame(frame);
        }
        const double t2 = threadSeconds();
        benchmark::DoNotOptimize(buffer.constBits());
        staticSeconds += t1 - t0;
        scrolledSeconds += t2 - t1;
        state.SetIterationTime(t2 - t1);
    }
    env.runUntilIdle();
    state.counters["static_ms"] = 1000 * staticSeconds / double(state.iterations());
    state.counters["vs_static"] = staticSeconds > 0 ? scrolledSeconds / staticSeconds : 0;
    Screen::mainScreen().setScale(1);
}
BENCHMARK(BM_LibraryScroll)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(bench_support::iterations(170))
    ->Unit(benchmark::kMillisecond);

} // namespace
