/*
 * Tests the sharing renderer's four preparations (one page as an image or a PDF, a whole notebook
 * as a zip of page JPEGs or as one PDF) through the RendererTest fixture, which supplies a
 * notebook, a recorder of handed-over share items and a clock that env.advance moves. A notebook
 * run is stepped by timers and the tests call finishRun after starting one; a page run hands its
 * item over at once. The outputs are then opened and checked: PDF media boxes parsed from the raw
 * text, placed images listed by pdfimages, pages rasterised and probed for each page's red stroke,
 * and zip entries inflated and compared with the files to share. Failure cases block writes with
 * folders or a file size limit and check that no output is handed over.
 */
#include "sharing/ProcessingManager.h"

#include "editor/PageView.h"
#include "editor/PaintLayer.h"
#include "model/FilesUtils.h"
#include "model/NotesManager.h"
#include "platform/archive/ZipArchive.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/LargeBlocks.h"
#include "platform/ui/Screen.h"
#include "tests/sharing/RendererTestSupport.h"
#include "tests/support/PdfTools.h"
#include "tests/support/SyncRecorder.h"
#include "tests/support/ZipEntryModes.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace sharing_test {
namespace {

using namespace scribora;

// Media boxes of the page objects, in file order (Qt writes the object
// dictionaries uncompressed).
std::vector<platform::Size> mediaBoxes(const std::string& path) {
    const auto bytes = fileBytes(path);
    const std::string text(bytes.begin(), bytes.end());
    // The negative lookahead skips /Type /Pages, so the page tree node, which may also hold a
    // MediaBox, is not counted as a page.
    const std::regex page(R"(/Type\s*/Page\b(?!s))");
    const std::regex box(R"(/MediaBox\s*\[\s*([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s*\])");
    std::vector<platform::Size> boxes;
    std::size_t at = 0;
    // Each object runs from its " obj" header to the next "endobj"; resuming at that end keeps one
    // object's /Type from being paired with a later object's box.
    while ((at = text.find(" obj", at)) != std::string::npos) {
        const std::size_t end = text.find("endobj", at);
        if (end == std::string::npos) {
            break;
        }
        const std::string object = text.substr(at, end - at);
        at = end;
        std::smatch match;
        if (std::regex_search(object, page) && std::regex_search(object, match, box)) {
            // Width and height are the corners subtracted: [0 0 768 960] gives 768 by 960.
            boxes.push_back(
                {std::stod(match[3]) - std::stod(match[1]), std::stod(match[4]) - std::stod(match[2])});
        }
    }
    return boxes;
}

// A row of `pdfimages -list`: an image or soft mask placed on a page.
struct PlacedImage {
    int page = 0;
    std::string type;     // "image" or "smask"
    std::string encoding; // "jpeg", or "image" for Flate
    int object = 0;
};

std::vector<PlacedImage> placedImages(const std::string& path) {
    const auto listed = testing_support::runPdfTool("pdfimages", {"-list", QString::fromStdString(path)});
    if (!listed) {
        ADD_FAILURE() << "pdfimages failed on " << path;
        return {};
    }
    std::vector<PlacedImage> placed;
    const auto lines = QString::fromStdString(*listed).split('\n');
    // The first two lines are the listing's header and its rule; in each data row page is field 0,
    // type field 2, encoding field 8 and object number field 10, and shorter rows, such as the
    // empty last line, are skipped.
    for (const auto& line : lines.mid(2)) {
        const auto fields = line.split(' ', Qt::SkipEmptyParts);
        if (fields.size() >= 11) {
            placed.push_back(
                {fields[0].toInt(), fields[2].toStdString(), fields[8].toStdString(), fields[10].toInt()});
        }
    }
    return placed;
}

// Which pages' strokes show in a page image seen at `scale` pixels a point.
std::vector<int> strokesShown(const QImage& image, double scale, int pageCount) {
    std::vector<int> shown;
    for (int i = 0; i < pageCount; ++i) {
        // Page i's stroke is probed at x 350 and y strokeY(i) in points, scaled to pixels: at
        // scale 2 the x is pixel 700.
        if (isPenRed(image.pixel(int(350 * scale), int(strokeY(i) * scale)))) {
            shown.push_back(i);
        }
    }
    return shown;
}

using Preparation = std::function<bool(ProcessingManager&, const std::shared_ptr<Note>&)>;

struct PreparationCase {
    const char* name;
    Preparation prepare;
};

// Order matters: the notebook runs are picked below as kPreparations[2] and [3], and the expected
// rows follow this order.
const PreparationCase kPreparations[] = {
    {"page as image",
     [](ProcessingManager& r, const auto& n) { return r.preparePageForSharing(n->currentPage()); }},
    {"page as PDF",
     [](ProcessingManager& r, const auto& n) { return r.preparePageForSharingPDF(n->currentPage()); }},
    {"notebook as images", [](ProcessingManager& r, const auto& n) { return r.prepareNoteForSharing(n); }},
    {"notebook as PDF", [](ProcessingManager& r, const auto& n) { return r.prepareNoteForSharingPDF(n); }},
};

TEST_F(RendererTest, EachPreparationNamesItsOutputAndFillsItsItem) {
    makeNotebook(3);
    struct Expected {
        const char* userInfo;
        const char* file; // relative to the temporary folder; empty for none
        bool image, pdf, zip, page;
        std::vector<std::string> files; // relative to the temporary folder
    };
    const std::string stamp = kStamp;
    // Rows line up with kPreparations; the page image names no file, since it reaches the item as
    // an image, while the other three name a file in the temporary folder.
    const Expected expected[] = {
        {"Page 0 2026-12-14 - 9-00.jpg", "", true, false, false, true, {}},
        {"Page 0 2026-12-14 - 9-00.pdf", "Page 0 2026-12-14 - 9-00.pdf", false, true, false, true, {}},
        {"Trip notes 2026-12-14 - 9-00.zip",
         "Trip notes 2026-12-14 - 9-00.zip",
         false,
         false,
         true,
         false,
         {"Pages/Page 0.jpg", "Pages/Page 1.jpg", "Pages/Page 2.jpg"}},
        {"Trip notes 2026-12-14 - 9-00.pdf",
         "Trip notes 2026-12-14 - 9-00.pdf",
         false,
         true,
         false,
         false,
         {}},
    };
    // Recording starts before the runs, so every flush any of them makes is seen by the check
    // after the loop.
    const testing_support::SyncRecorder syncs;
    for (std::size_t i = 0; i < std::size(kPreparations); ++i) {
        SCOPED_TRACE(kPreparations[i].name);
        const auto& want = expected[i];
        // Cleared so this preparation's single item is the front one.
        recorder->items.clear();
        ASSERT_TRUE(kPreparations[i].prepare(*renderer, note));
        finishRun();
        ASSERT_EQ(recorder->items.size(), 1u);
        const auto& item = *recorder->items.front();

        EXPECT_EQ(item.userInfo(), std::optional<std::string>(want.userInfo));
        EXPECT_EQ(item.note(), note);
        EXPECT_EQ(item.page(), want.page ? note->pages().front() : nullptr);
        EXPECT_EQ(item.imageToShare().has_value(), want.image);
        EXPECT_EQ(item.pdfToShare().has_value(), want.pdf);
        EXPECT_EQ(item.zipToShare().has_value(), want.zip);
        // The PDF for the two PDF rows, the zip otherwise; for the page image neither is set and
        // the file check below is skipped.
        const auto& output = want.pdf ? item.pdfToShare() : item.zipToShare();
        if (*want.file) {
            ASSERT_TRUE(output);
            EXPECT_EQ(*output, tempFolder() + "/" + want.file);
            EXPECT_TRUE(fs::is_regular_file(*output));
        }
        std::vector<std::string> files;
        for (const auto& file : want.files) {
            files.push_back(tempFolder() + "/" + file);
        }
        EXPECT_EQ(item.filesToShare(), files);
        EXPECT_TRUE(item.hasOutput());
        // Every run, page or notebook, leaves the first page current as it found it.
        EXPECT_EQ(note->currentPage(), note->pages().front());
        EXPECT_TRUE(host->subviews().empty()) << "the page views are removed";
        EXPECT_FALSE(renderer->filesToZip().has_value());
    }
    // A run's files are thrown away after the share: none is ever flushed.
    const std::string temp = fs::canonical(tempFolder()).string();
    // A flushed path found at position 0 would begin inside the temporary folder, which no flush
    // may.
    for (const std::string& flushed : syncs.paths()) {
        EXPECT_NE(flushed.find(temp), 0u) << flushed;
    }
    // The page image is the page in the editor at the screen's scale; no file was written for it.
    EXPECT_TRUE(fs::exists(tempFolder() + "/Page 0 2026-12-14 - 9-00.pdf"));
    EXPECT_FALSE(fs::exists(tempFolder() + "/Page 0 2026-12-14 - 9-00.jpg"));
}

TEST_F(RendererTest, APageRunNamesThePageByItsIndexAndLeavesTheCurrentPageAlone) {
    makeNotebook(3);
    // Made current first, so any change the page runs made to the current page would show.
    note->setCurrentPage(note->pages()[2]);
    renderer->preparePageForSharing(note->pages()[2]);
    renderer->preparePageForSharingPDF(note->pages()[2]);
    ASSERT_EQ(recorder->items.size(), 2u);
    EXPECT_EQ(recorder->items[0]->userInfo(), std::optional<std::string>("Page 2 2026-12-14 - 9-00.jpg"));
    EXPECT_EQ(recorder->items[1]->userInfo(), std::optional<std::string>("Page 2 2026-12-14 - 9-00.pdf"));
    EXPECT_EQ(note->currentPage(), note->pages()[2]);
}

TEST_F(RendererTest, ANotebookRunStepsThroughThePagesAndRestoresTheCurrentPage) {
    // Only the two notebook runs are stepped by timers.
    for (const auto& run : {kPreparations[2], kPreparations[3]}) {
        SCOPED_TRACE(run.name);
        makeNotebook(3);
        recorder->items.clear();
        note->setCurrentPage(note->pages()[1]);

        // The first page at once, each further page and then the end 0.1 s apart.
        run.prepare(*renderer, note);
        EXPECT_TRUE(renderer->isPreparingNote());
        EXPECT_EQ(note->currentPage(), note->pages()[1]);
        // One millisecond short of the 0.1 s step nothing has moved; the next millisecond reaches
        // it.
        env.advance(0.099);
        EXPECT_EQ(note->currentPage(), note->pages()[1]);
        env.advance(0.001);
        EXPECT_EQ(note->currentPage(), note->pages()[2]);
        // At 0.2 s the last page is done, yet the item is handed over only one step later, at 0.3
        // s.
        env.advance(0.1);
        EXPECT_TRUE(recorder->items.empty());
        EXPECT_EQ(note->currentPage(), note->pages()[2]) << "the run ended on the last page";
        env.advance(0.099);
        EXPECT_TRUE(recorder->items.empty());
        env.advance(0.001);
        ASSERT_EQ(recorder->items.size(), 1u);
        EXPECT_FALSE(renderer->isPreparingNote());
        // The page current before the run is put back only when the item is handed over.
        EXPECT_EQ(note->currentPage(), note->pages()[1]) << "the page current before the run";
        EXPECT_TRUE(host->subviews().empty());
    }
}

TEST_F(RendererTest, AOnePageNotebookFinishesOneStepAfterItsPage) {
    for (const auto& run : {kPreparations[2], kPreparations[3]}) {
        SCOPED_TRACE(run.name);
        makeNotebook(1, true);
        recorder->items.clear();
        // With one page the item comes at 0.1 s, one step after the page drawn at the start.
        run.prepare(*renderer, note);
        env.advance(0.099);
        EXPECT_TRUE(recorder->items.empty());
        env.advance(0.001);
        ASSERT_EQ(recorder->items.size(), 1u);
        const auto& item = *recorder->items.front();
        // The two runs differ in output: the zip holds the folder entry and the one page, the PDF
        // one media box.
        if (item.zipToShare()) {
            auto archive = platform::ZipArchive::openFile(*item.zipToShare());
            ASSERT_TRUE(archive);
            EXPECT_EQ(archive->entryNames(), (std::vector<std::string>{"Pages/", "Pages/Page 0.jpg"}));
        } else {
            ASSERT_TRUE(item.pdfToShare());
            EXPECT_EQ(mediaBoxes(*item.pdfToShare()).size(), 1u);
        }
    }
}

TEST_F(RendererTest, TheZipHoldsEachPageAsAJpegOfThePageAtTheScreensScale) {
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        // Scale 2 doubles the pixel size while the page image stays 768 by 960 points.
        platform::Screen::mainScreen().setScale(scale);
        makeNotebook(3, true);
        recorder->items.clear();
        renderer->prepareNoteForSharing(note);
        finishRun();
        ASSERT_EQ(recorder->items.size(), 1u);
        const auto& item = *recorder->items.front();
        ASSERT_TRUE(item.zipToShare());

        auto archive = platform::ZipArchive::openFile(*item.zipToShare());
        ASSERT_TRUE(archive);
        const auto inflated = archive->inflate();
        ASSERT_TRUE(inflated.ok);
        // The folder entry first, then one entry per page: 1 + 3 = 4.
        ASSERT_EQ(inflated.entries.size(), 4u);
        EXPECT_EQ(inflated.entries[0].path, "Pages/");
        EXPECT_TRUE(inflated.entries[0].isFolder());
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const auto& entry = inflated.entries[std::size_t(i) + 1];
            EXPECT_EQ(entry.path, "Pages/Page " + std::to_string(i) + ".jpg");
            ASSERT_TRUE(entry.fileData);
            // The archived bytes match the file handed over for that page, so the zip and
            // filesToShare agree.
            EXPECT_EQ(*entry.fileData, fileBytes(item.filesToShare()[std::size_t(i)]));
            // Read back at the scale it was made at, so size() is in points, 768 by 960 at either
            // scale, and pixelWidth is 1536 at scale 2.
            const auto image = platform::Image::fromData(*entry.fileData, scale);
            ASSERT_FALSE(image.isNull());
            EXPECT_EQ(image.size(), (platform::Size{768, 960}));
            EXPECT_EQ(image.pixelWidth(), int(768 * scale));
            // The page's own stroke on its paper, none of the others'.
            const QImage pixels = image.qimage().convertToFormat(QImage::Format_RGB32);
            EXPECT_EQ(strokesShown(pixels, scale, 3), std::vector<int>{i});
            // A gray above 180 of 255 at that point counts as light paper.
            EXPECT_GT(qGray(pixels.pixel(int(700 * scale), int(900 * scale))), 180) << "light paper";
        }
    }
}

TEST_F(RendererTest, TheZipListsPagesInPageOrderPastTheNinth) {
    // Eleven pages take the index past 9, where a plain name sort would put Page 10 before Page 2;
    // the entries must follow page order.
    makeNotebook(11);
    renderer->prepareNoteForSharing(note);
    finishRun();
    ASSERT_EQ(recorder->items.size(), 1u);
    auto archive = platform::ZipArchive::openFile(*recorder->items.front()->zipToShare());
    ASSERT_TRUE(archive);
    std::vector<std::string> expected{"Pages/"};
    for (int i = 0; i <= 10; ++i) {
        expected.push_back("Pages/Page " + std::to_string(i) + ".jpg");
    }
    EXPECT_EQ(archive->entryNames(), expected);
}

TEST_F(RendererTest, TheZipUnpacksAsAFolderOf0755AndPagesOf0644) {
    makeNotebook(2);
    renderer->prepareNoteForSharing(note);
    finishRun();
    ASSERT_EQ(recorder->items.size(), 1u);
    const std::string path = *recorder->items.front()->zipToShare();
    using Modes = std::map<std::string, std::optional<std::uint32_t>>;
    // The modes include the file-type bits: S_IFDIR | 0755 for the folder and S_IFREG | 0644 for
    // each page.
    EXPECT_EQ(testing_support::zipEntryModes(path), (Modes{{"Pages/", S_IFDIR | 0755u},
                                                           {"Pages/Page 0.jpg", S_IFREG | 0644u},
                                                           {"Pages/Page 1.jpg", S_IFREG | 0644u}}));
    // A second reading of the same modes as permission strings, checked only when
    // zipinfoPermissions gives a listing.
    if (const auto listed = testing_support::zipinfoPermissions(path)) {
        EXPECT_EQ(*listed, (std::map<std::string, std::string>{{"Pages/", "drwxr-xr-x"},
                                                               {"Pages/Page 0.jpg", "-rw-r--r--"},
                                                               {"Pages/Page 1.jpg", "-rw-r--r--"}}));
    }
}

TEST_F(RendererTest, PdfPagesAre768By960PointsAndShowTheirPages) {
    makeNotebook(3, true);
    renderer->prepareNoteForSharingPDF(note);
    finishRun();
    // Made after the notebook run, so items[0] is the notebook PDF and items[1] the page PDF.
    renderer->preparePageForSharingPDF(note->pages().front());
    ASSERT_EQ(recorder->items.size(), 2u);

    const auto notebookPdf = *recorder->items[0]->pdfToShare();
    EXPECT_EQ(mediaBoxes(notebookPdf), std::vector<platform::Size>(3, platform::Size{768, 960}));
    const auto pages = rasterise(notebookPdf);
    ASSERT_EQ(pages.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pages[std::size_t(i)].size(), QSize(768, 960));
        EXPECT_EQ(strokesShown(pages[std::size_t(i)], 1, 3), std::vector<int>{i});
        EXPECT_GT(qGray(pages[std::size_t(i)].pixel(700, 900)), 180);
    }

    // The paper is one JPEG object placed on every page; each page's
    // drawing is its own Flate image with its soft mask.
    std::map<int, std::set<int>> pagesOfObject;
    // For the shared paper JPEG the page set grows by one on each page in turn, so on page n it
    // holds n pages; page numbers in the listing start at 1.
    for (const auto& placed : placedImages(notebookPdf)) {
        SCOPED_TRACE(placed.object);
        pagesOfObject[placed.object].insert(placed.page);
        if (placed.type == "image" && placed.encoding == "jpeg") {
            EXPECT_EQ(pagesOfObject[placed.object].size(), std::size_t(placed.page));
        } else {
            EXPECT_EQ(placed.encoding, "image");
        }
    }
    std::vector<std::size_t> placements;
    for (const auto& [object, pagesOf] : pagesOfObject) {
        placements.push_back(pagesOf.size());
    }
    std::sort(placements.begin(), placements.end());
    // Sorted placement counts: three objects placed once each and one placed on all three pages.
    EXPECT_EQ(placements,
              (std::vector<std::size_t>{1, 1, 1, 3})); // three drawings and their masks share objects

    const auto pagePdf = *recorder->items[1]->pdfToShare();
    EXPECT_EQ(mediaBoxes(pagePdf), std::vector<platform::Size>(1, platform::Size{768, 960}));
    const auto single = rasterise(pagePdf);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(strokesShown(single.front(), 1, 3), std::vector<int>{0});
}

TEST_F(RendererTest, AnOutputThatCannotBeWrittenIsNotHandedOver) {
    // A folder standing where a file must go makes its write fail.
    struct Case {
        const char* name;
        const char* blocked; // relative to the temporary folder
        bool pdf;
        const char* logged; // followed by the path for the PDF
    };
    // The blocked paths are the second page's JPEG, the zip itself and the notebook PDF; only the
    // PDF message is followed by the path.
    const Case cases[] = {
        {"page JPEG", "Pages/Page 1.jpg", false, "Can't write file..."},
        {"zip", "Trip notes 2026-12-14 - 9-00.zip", false, "Zip Error"},
        {"notebook PDF", "Trip notes 2026-12-14 - 9-00.pdf", true, "Can't write file to: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeNotebook(3);
        recorder->items.clear();
        logs.clear();
        c.pdf ? renderer->prepareNoteForSharingPDF(note) : renderer->prepareNoteForSharing(note);
        // After the run emptied its page folder.
        const auto blocked = tempFolder() + "/" + c.blocked;
        fs::create_directories(blocked + "/inside");
        finishRun();

        ASSERT_EQ(recorder->items.size(), 1u);
        const auto& item = *recorder->items.front();
        EXPECT_FALSE(item.hasOutput());
        EXPECT_TRUE(item.filesToShare().empty());
        EXPECT_EQ(item.note(), note);
        EXPECT_EQ(note->currentPage(), note->pages().front());
        const std::string logged = c.pdf ? c.logged + blocked : c.logged;
        // Exactly one message: the failure is reported once, not once per page or per retry.
        EXPECT_EQ(logs.count(logged), 1u) << logged;
        // Removed so the next case finds the path free.
        fs::remove_all(blocked);
    }
}

TEST_F(RendererTest, ANotebookPdfStoppedByAWriteErrorLeavesNoFile) {
    makeNotebook(5, true);
    // A file size limit that the first page's paper already passes.
    struct rlimit former {};
    // The former limit and the former SIGXFSZ handling are put back after the run, so later writes
    // are not limited.
    getrlimit(RLIMIT_FSIZE, &former);
    // With SIGXFSZ ignored, a write over the limit fails with an error instead of ending the
    // process.
    const auto formerSignal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = former;
    // 16 KiB, on the soft limit only.
    limited.rlim_cur = 16 * 1024;
    setrlimit(RLIMIT_FSIZE, &limited);
    renderer->prepareNoteForSharingPDF(note);
    // The first page's images are encoded, and their writes fail, on
    // workers while the second page is drawn; the third step stops.
    env.advance(ProcessingManager::kStepDelay);
    platform::Dispatch::waitUntilIdle();
    env.advance(ProcessingManager::kStepDelay);
    // Read before finishRun: after two steps the run must already be over, well short of its fifth
    // page.
    const bool stoppedEarly = !renderer->isPreparingNote();
    finishRun();
    setrlimit(RLIMIT_FSIZE, &former);
    std::signal(SIGXFSZ, formerSignal);

    EXPECT_TRUE(stoppedEarly);
    ASSERT_EQ(recorder->items.size(), 1u);
    EXPECT_FALSE(recorder->items.front()->hasOutput());
    const auto path = tempFolder() + "/Trip notes 2026-12-14 - 9-00.pdf";
    EXPECT_EQ(logs.count("Can't write file to: " + path), 1u);
    for (const auto& entry : fs::directory_iterator(tempFolder())) {
        // Only folders remain, so the PDF written in part was removed.
        EXPECT_TRUE(entry.is_directory()) << entry.path(); // neither the PDF nor a part of it
    }
    EXPECT_EQ(note->currentPage(), note->pages().front());
}

TEST_F(RendererTest, APdfRunsPageBlocksWaitForTheNextRunAWhileThenGo) {
    makeNotebook(3, true);
    auto& blocks = platform::LargeBlocks::shared();
    // Two runs in a row: the second must find the blocks the first kept.
    for (int run = 0; run < 2; ++run) {
        renderer->prepareNoteForSharingPDF(note);
        finishRun();
        platform::Dispatch::waitUntilIdle();
        ASSERT_GT(blocks.keptBytes(), 0u) << "run " << run;
        // Another run soon after finds them.
        env.advance(ProcessingManager::kKeepBlocksAfterRun / 2);
        platform::Dispatch::waitUntilIdle();
        EXPECT_GT(blocks.keptBytes(), 0u) << "run " << run;
    }
    // A full keep time after the last run, every kept block is released.
    env.advance(ProcessingManager::kKeepBlocksAfterRun);
    platform::Dispatch::waitUntilIdle();
    EXPECT_EQ(blocks.keptBytes(), 0u);
    ASSERT_EQ(recorder->items.size(), 2u);
    EXPECT_TRUE(recorder->items.back()->pdfToShare());
}

TEST_F(RendererTest, APdfRunMapsBlocksForItsDrawingsAtItsStartAndNoneForPagesWithout) {
    auto& blocks = platform::LargeBlocks::shared();
    const auto size = PaintLayer::storedPaintingSize(ProcessingManager::pageViewFrame().size);
    // One drawing's bytes: width times height times 4 bytes a pixel.
    const std::size_t drawing = std::size_t(size.pixelWidth) * std::size_t(size.pixelHeight) * 4;
    for (const bool ink : {false, true}) {
        SCOPED_TRACE(ink ? "with ink" : "without ink");
        makeNotebook(4, ink);
        // Emptied so that only this run's blocks are counted.
        blocks.releaseKept();
        renderer->prepareNoteForSharingPDF(note);
        // The first page drawn and the next one read hold two; the rest wait.
        if (ink) {
            EXPECT_GE(blocks.keptBytes(), 2 * drawing);
        } else {
            // A notebook without ink maps no blocks at all.
            EXPECT_EQ(blocks.keptBytes(), 0u);
        }
        finishRun();
        platform::Dispatch::waitUntilIdle();
        ASSERT_TRUE(recorder->items.back()->pdfToShare());
    }
}

TEST_F(RendererTest, OnlyTheRunsOwnPagesGoIntoTheZip) {
    // Left over from an earlier, longer notebook.
    makeNotebook(2);
    // Page 5 isn't in a two-page notebook and Page 1 holds old bytes: the run must remove the one
    // and overwrite the other.
    const auto stale = pagesFolder() + "/Page 5.jpg";
    const std::vector<std::uint8_t> oldBytes{'o', 'l', 'd'};
    ASSERT_TRUE(platform::writeFileAtomically(stale, oldBytes));
    ASSERT_TRUE(platform::writeFileAtomically(pagesFolder() + "/Page 1.jpg", oldBytes));

    renderer->prepareNoteForSharing(note);
    finishRun();
    ASSERT_EQ(recorder->items.size(), 1u);
    auto archive = platform::ZipArchive::openFile(*recorder->items.front()->zipToShare());
    ASSERT_TRUE(archive);
    const auto inflated = archive->inflate();
    ASSERT_EQ(inflated.entries.size(), 3u);
    EXPECT_EQ(inflated.entries[2].path, "Pages/Page 1.jpg");
    // Decoding as an image shows it is this run's JPEG, not the three bytes written before.
    EXPECT_FALSE(platform::Image::fromData(*inflated.entries[2].fileData).isNull()) << "this run's page";
    EXPECT_FALSE(fs::exists(stale));
}

TEST_F(RendererTest, AnUnsafeTitleNamesAFileInsideTheTemporaryFolder) {
    makeNotebook(1);
    // Slashes become dashes in the file name, which stays directly in the temporary folder.
    note->setNoteTitle(std::string("../../Documents/evil"));
    renderer->prepareNoteForSharingPDF(note);
    finishRun();
    renderer->prepareNoteForSharing(note);
    finishRun();
    ASSERT_EQ(recorder->items.size(), 2u);
    for (const auto& item : recorder->items) {
        const auto& path = item->pdfToShare() ? item->pdfToShare() : item->zipToShare();
        ASSERT_TRUE(path);
        EXPECT_EQ(fs::path(*path).parent_path().string(), tempFolder());
        EXPECT_EQ(fs::path(*path).filename().string(), *item->userInfo());
        EXPECT_TRUE(item->userInfo()->starts_with("..-..-Documents-evil 2026-12-14 - 9-00."));
    }
    // Nothing reached the documents folder the title points at.
    EXPECT_TRUE(fs::is_empty(platform::Folders::documentsFolder()));
}

TEST_F(RendererTest, ASecondStartDuringANotebookRunIsRefused) {
    makeNotebook(2);
    ASSERT_TRUE(renderer->prepareNoteForSharing(note));
    for (const auto& other : kPreparations) {
        SCOPED_TRACE(other.name);
        logs.clear();
        // Each of the four is refused and logged while the notebook run is under way.
        EXPECT_FALSE(other.prepare(*renderer, note));
        EXPECT_TRUE(logs.contains("refused"));
    }
    finishRun();
    ASSERT_EQ(recorder->items.size(), 1u);
    EXPECT_TRUE(recorder->items.front()->zipToShare());
    EXPECT_EQ(note->currentPage(), note->pages().front());
    // Free again once the run is over.
    EXPECT_TRUE(renderer->preparePageForSharing(note->currentPage()));
    EXPECT_EQ(recorder->items.size(), 2u);
}

TEST_F(RendererTest, ANotebookWithoutPagesFinishesAtOnceWithNoOutput) {
    makeNotebook(1);
    // No pages and no current page either.
    note->setPages({});
    note->setCurrentPage(nullptr);
    for (const auto& run : {kPreparations[2], kPreparations[3]}) {
        SCOPED_TRACE(run.name);
        recorder->items.clear();
        // Accepted, yet finished at once with an item that has no output.
        EXPECT_TRUE(run.prepare(*renderer, note));
        ASSERT_EQ(recorder->items.size(), 1u);
        EXPECT_FALSE(recorder->items.front()->hasOutput());
        EXPECT_EQ(recorder->items.front()->note(), note);
        EXPECT_FALSE(renderer->isPreparingNote());
    }
}

TEST_F(RendererTest, PageViewsMadeForRenderingTakeNoSnapshotAndPostNoUndoEvents) {
    makeNotebook(2, true);
    // Undo and turn-button notifications; the page views made for rendering may post none.
    NotificationRecorder events{"EnableUndoButton", "EnableRedoButton", "DisableTurnButtons",
                                "EnableTurnButtons"};
    const auto undoFolder = FilesUtils::getUndoFolder();
    // The undo folder's file count before, to show that no snapshot was added.
    const auto undoFilesBefore = std::distance(fs::directory_iterator(undoFolder), fs::directory_iterator());

    renderer->preparePageForSharing(note->currentPage());
    renderer->prepareNoteForSharing(note);
    finishRun();
    settle();
    EXPECT_EQ(recorder->items.size(), 2u);
    EXPECT_TRUE(events.events().empty());
    EXPECT_EQ(std::distance(fs::directory_iterator(undoFolder), fs::directory_iterator()), undoFilesBefore);
}

TEST_F(RendererTest, ANotebookThatIsNotTheCurrentOneIsRenderedAllTheSame) {
    makeNotebook(2, true);
    auto other = std::make_shared<Note>();
    // Another notebook is made current; the run must render its own note and leave this one
    // current.
    NotesManager::sharedNotesManager().setCurrentNote(other);
    renderer->prepareNoteForSharingPDF(note);
    finishRun();
    ASSERT_EQ(recorder->items.size(), 1u);
    const auto pages = rasterise(*recorder->items.front()->pdfToShare());
    ASSERT_EQ(pages.size(), 2u);
    // The second PDF page shows page 1's stroke and no other.
    EXPECT_EQ(strokesShown(pages[1], 1, 2), std::vector<int>{1});
    EXPECT_EQ(NotesManager::sharedNotesManager().currentNote(), other);
}

TEST_F(RendererTest, APageOutsideTheCurrentNotebookGivesAnItemWithoutOutput) {
    makeNotebook(1);
    // A page in no notebook: each page run logs once and still hands over an item naming the page
    // and the current notebook.
    const auto stray = std::make_shared<Page>();
    renderer->preparePageForSharing(stray);
    renderer->preparePageForSharingPDF(stray);
    ASSERT_EQ(recorder->items.size(), 2u);
    for (const auto& item : recorder->items) {
        EXPECT_FALSE(item->hasOutput());
        EXPECT_EQ(item->page(), stray);
        EXPECT_EQ(item->note(), note);
    }
    EXPECT_EQ(logs.count("the page to share is not in the current notebook"), 2u);
    EXPECT_EQ(note->currentPage(), note->pages().front());
}

TEST_F(RendererTest, AnItemForATargetThatWentAwayIsDropped) {
    makeNotebook(2);
    renderer->prepareNoteForSharing(note);
    // The recorder goes before the run ends; the run must still end and put the first page back.
    recorder.reset();
    finishRun();
    EXPECT_FALSE(renderer->isPreparingNote());
    EXPECT_EQ(note->currentPage(), note->pages().front());
}

TEST(RendererGeometryTest, PageViewsHaveThePageFrameOfTheEditor) {
    // 768 by 960 points at the origin, the size of every PDF page and page image checked above.
    EXPECT_EQ(ProcessingManager::pageViewFrame(), platform::Rect(0, 0, 768, 960));
}

} // namespace
} // namespace sharing_test
