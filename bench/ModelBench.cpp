// Notebook storage costs: writing and reading back the archive of a 200-page
// notebook, reading every notebook at start (100 stored notebooks), and what
// flushing the folder after an atomic write's rename adds to each save.

#include "model/FilesUtils.h"
#include "model/Note.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "tests/support/TestEnvironment.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using scribora::FilesUtils;
using scribora::Note;
using scribora::StoreElement;

// A used notebook: every page holds its painting, a picture and a text box.
std::shared_ptr<Note> notebook(int pages, double id) {
    // Every page gets three elements. A page's names come from id plus its index, so with id
    // 1355390700 page 3 is "Page_1355390703.000000.jpg", because std::to_string of a double prints
    // six decimals.
    auto note = std::make_shared<Note>();
    note->setDateCreated(platform::Date::dateWithTimeIntervalSince1970(id));
    note->setNoteTitle(std::string("Notebook ") + std::to_string(id));
    note->setBackgroundFile("01_Basic/Paper1.png");
    note->setBackgroundThumbFile("01_Basic/Paper1_thumb.png");
    // This only adds pages. A count at or below the note's current page count creates none.
    while (static_cast<int>(note->pages().size()) < pages) {
        note->createPage();
    }
    int n = 0;
    for (const auto& page : note->pages()) {
        page->setClearPage(false);
        page->setFileName("Page_" + std::to_string(id + n) + ".jpg");
        page->setImageFilePath("/home/user/Library/" + std::to_string(id) + "/Page_" +
                               std::to_string(id + n) + ".jpg");
        // The types are added in the order 2, 1, 0. Frames are stacked by type at y = 60 + type *
        // 200, so the text box (0) sits at 60, type 1 at 260 and type 2 at 460.
        for (int type : {2, 1, 0}) {
            auto element = std::make_shared<StoreElement>();
            element->setElementFrame(platform::Rect(40, 60 + type * 200, 300, 180));
            if (type == 0) {
                auto configuration = std::make_shared<scribora::TextBoxConfiguration>();
                configuration->setTextValue("Notes of page " + std::to_string(n) + ": remember the milk");
                configuration->setFontValue(platform::Font("Helvetica", 17));
                configuration->setTextColor(platform::Color::fromRGBA(0.1, 0.2, 0.3));
                element->setElementContent(configuration);
            } else {
                // Types 1 and 2 store a plain string ending in "-image" or "-paint" instead of a
                // configuration object.
                element->setElementContent(std::to_string(id + n) + (type == 1 ? "-image" : "-paint"));
            }
            element->setElementType(type); // names taken as stored: no snapshot to copy
            page->addElement(element);
        }
        ++n;
    }
    return note;
}

// Each benchmark builds a Home first, so the folders point into a fresh temporary folder and the
// archive classes are registered before any store or read.
class Home {
public:
    Home() {
        platform::Folders::setHome(folder.path());
        platform::Folders::createAll();
        Note::registerArchiveClasses();
    }
    testing_support::TemporaryFolder folder;
};

void WriteNotebookArchive200Pages(benchmark::State& state) {
    Home home;
    // The id 1355390700 passes through std::to_string as "1355390700.000000", the same name this
    // path uses, so the archive is stored under the name its own id gives.
    const auto note = notebook(200, 1355390700);
    const std::string path = FilesUtils::getDataFolder() + "/1355390700.000000";
    for (auto _ : state) {
        // The same path is rewritten on every iteration, so each store replaces the previous one.
        if (!FilesUtils::storeObject(note, path)) {
            state.SkipWithError("write failed");
            return;
        }
    }
}

void ReadNotebookArchive200Pages(benchmark::State& state) {
    Home home;
    const std::string path = FilesUtils::getDataFolder() + "/1355390700.000000";
    // This is written once, before timing, and its result is not checked. A failed store shows up
    // as "read failed" in the loop.
    FilesUtils::storeObject(notebook(200, 1355390700), path);
    for (auto _ : state) {
        auto result = platform::KeyedUnarchiver::unarchiveObjectWithFile(path);
        // The read counts as successful only if the root is a Note with exactly the 200 pages
        // written.
        auto note = result.root.objectAs<Note>();
        if (!note || note->pages().size() != 200) {
            state.SkipWithError("read failed");
            return;
        }
        benchmark::DoNotOptimize(note);
    }
}

void GetNotesFromDisk100Notebooks(benchmark::State& state) {
    Home home;
    // The page count per notebook comes from the Arg(10) and Arg(30) registrations below.
    const int pages = static_cast<int>(state.range(0));
    for (int i = 0; i < 100; ++i) {
        const double id = 1355390700 + i;
        // Ids 1355390700 to 1355390799 give 100 distinct file names, so exactly 100 notebooks must
        // come back.
        FilesUtils::storeObject(notebook(pages, id), FilesUtils::getDataFolder() + "/" + std::to_string(id));
    }
    for (auto _ : state) {
        auto notes = FilesUtils::getNotesFromDisk();
        if (notes.size() != 100) {
            state.SkipWithError("read failed");
            return;
        }
        benchmark::DoNotOptimize(notes);
    }
}

// A small save as a whole (write, flush the file, rename, flush the folder).
void AtomicSave4KB(benchmark::State& state) {
    Home home;
    const std::string path = FilesUtils::getDataFolder() + "/small";
    // This is 4096 bytes of 'x', written to the same path on every iteration.
    const std::vector<std::uint8_t> bytes(4096, 'x');
    for (auto _ : state) {
        if (!platform::writeFileAtomically(path, bytes)) {
            state.SkipWithError("write failed");
            return;
        }
    }
}

// The folder flush alone, after a fresh rename into it: the part of each
// save's cost that keeps the rename through a power cut.
void FolderFlushAfterRename(benchmark::State& state) {
    Home home;
    const std::string folder = FilesUtils::getDataFolder();
    const std::string temporary = folder + "/small.tmp", path = folder + "/small";
    for (auto _ : state) {
        // Writing the temporary file and renaming it are paused, so only the open, fsync and close
        // of the folder are timed.
        state.PauseTiming();
        std::FILE* file = std::fopen(temporary.c_str(), "wb");
        std::fputs("x", file);
        std::fclose(file);
        std::rename(temporary.c_str(), path.c_str());
        state.ResumeTiming();
        // O_DIRECTORY makes the open fail if the path is not a directory, and a failed open or
        // fsync ends the run.
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0 || ::fsync(fd) != 0) {
            state.SkipWithError("flush failed");
            return;
        }
        ::close(fd);
    }
}

} // namespace

// Each registration sets its own display unit: microseconds for the small saves, milliseconds for
// the notebook archives.
BENCHMARK(AtomicSave4KB)->Unit(benchmark::kMicrosecond);
BENCHMARK(FolderFlushAfterRename)->Unit(benchmark::kMicrosecond);
BENCHMARK(WriteNotebookArchive200Pages)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadNotebookArchive200Pages)->Unit(benchmark::kMillisecond);
// Notebooks of 10 and of 30 pages.
BENCHMARK(GetNotesFromDisk100Notebooks)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond);
