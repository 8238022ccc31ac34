// The painting surface's undo history and snapshots on the mock clock: the
// events in order, the files, commits to the page, the pending limit, and
// the surface's behaviour where things go wrong.

#include "editor/PageReadAhead.h"
#include "model/FilesUtils.h"
#include "model/Note.h"
#include "model/StoreElement.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "tests/editor/EditorTestSupport.h"
#include "tests/editor/PageViewTestSupport.h"

#include <QImage>
#include <filesystem>

using namespace scribora;
using namespace editor_test;
using platform::Point;
using platform::Rect;

namespace {

namespace fs = std::filesystem;

using Events = std::vector<std::string>;

// Collects the names in the Library folder that start with PaintImage-. rfind with position 0 can
// only match at the start of a name. If the listing fails, value_or falls back to names, which is
// still empty at that point, so the result is an empty list.
std::vector<std::string> paintImageFiles() {
    std::vector<std::string> names;
    for (const auto& name : FilesUtils::getAllFilesInFolder(FilesUtils::getLibraryFolder()).value_or(names)) {
        if (name.rfind("PaintImage-", 0) == 0) {
            names.push_back(name);
        }
    }
    return names;
}

// Bytes of the file the painting element names, or none.
std::optional<std::vector<std::uint8_t>> committedBytes(const StoreElement& element) {
    // A painting element with no content path gives nullopt without any read. Otherwise the result
    // is whatever readWholeFile gives for that path.
    const auto path = element.contentFilePath();
    return path ? platform::readWholeFile(*path) : std::nullopt;
}

// Fixture on PaintLayerTest. eraseAt spreads taps over a grid four wide, so stroke n lands at x =
// 10 + 20 × (n mod 4) and y = 15 + 30 × (n / 4). For example, stroke 5 lands at (30, 45). This
// keeps each stroke's pixels apart from the others'.
class PaintUndoTest : public PaintLayerTest {
protected:
    // A surface for a page whose stored painting is opaque blue, its first
    // snapshot written.
    std::shared_ptr<PaintLayer> paintedSurface() {
        // The painting is stored before makeSurface so that the new surface loads it. 96 × 120 is
        // the surface's backing size at scale 1.
        storePainting(*page, solidRGBA(96, 120, {0, 0, 255, 255}));
        auto surface = makeSurface();
        // Lets the creation snapshot finish writing, so each test starts with one history item and
        // nothing queued.
        settle();
        return surface;
    }
    // Gives the page a painting element naming a file with these bytes.
    static std::shared_ptr<StoreElement> storePainting(Page& onPage, const std::vector<std::uint8_t>& bytes) {
        // A painting's content is copied in from a snapshot path.
        const std::string snapshot = FilesUtils::getTempFolder() + "/stored";
        EXPECT_TRUE(platform::writeFileAtomically(snapshot, bytes));
        auto element = std::make_shared<StoreElement>();
        element->setElementType(StoreElement::Painting);
        // The element takes its content from the snapshot path. The check below confirms that it
        // names a file, which committedBytes and the missing-file case rely on.
        element->setElementContent(snapshot);
        EXPECT_TRUE(element->contentFilePath());
        // The page's elements become just this painting.
        onPage.setElements({element});
        return element;
    }
    // Takes the surface out of the window, then drops the test's reference. Anything else still
    // holding the surface, such as a queued snapshot write, keeps it alive.
    void destroy(std::shared_ptr<PaintLayer>& surface) {
        surface->removeFromSuperview();
        surface.reset();
    }
    // An eraser tap at a place of its own for each stroke.
    void eraseAt(int strokeNumber) { tap({10.0 + 20 * (strokeNumber % 4), 15.0 + 30 * (strokeNumber / 4)}); }
};

} // namespace

TEST_F(PaintUndoTest, CreationAnnouncesItselfTakesAnElementAndSnapshotsWithoutButtons) {
    // Records the five notifications a surface posts, in order, with YES or NO appended for button
    // states.
    NotificationRecorder events{"UserWantsToShare", "EnableUndoButton", "EnableRedoButton",
                                "DisableTurnButtons", "EnableTurnButtons"};
    auto surface = makeSurface();
    // Creation turns off sharing and both history buttons. It then disables page turning, because
    // its first snapshot is now queued.
    EXPECT_EQ(events.events(), (Events{"UserWantsToShare NO", "EnableUndoButton NO", "EnableRedoButton NO",
                                       "DisableTurnButtons"}));
    EXPECT_EQ(surface->queueCount(), 1);
    settle();
    // Turning comes back only after that write. Undo stays off, because the first snapshot has
    // nothing before it to go back to.
    EXPECT_EQ(events.events().back(), "EnableTurnButtons");
    EXPECT_EQ(events.count("EnableUndoButton YES"), 0u);
    EXPECT_EQ(surface->queueCount(), 0);

    ASSERT_EQ(page->elements().size(), 1u);
    const auto& element = page->elements().front();
    EXPECT_EQ(element, surface->storeElement());
    EXPECT_EQ(element->elementType(), StoreElement::Painting);
    EXPECT_EQ(element->elementFrame(), Rect(0, 0, 96, 120));

    // One item and a stack index of 1: the index counts the items up to and including the one
    // shown.
    ASSERT_EQ(surface->history().count(), 1u);
    EXPECT_EQ(surface->history().currentStackIndex(), 1u);
    const std::string path = surface->history().items().front()->filePath;
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(FilesUtils::getUndoFolder()));
    EXPECT_EQ(fs::path(path).filename().string().rfind("Undo", 0), 0u);
    EXPECT_EQ(fs::path(path).extension(), ".png");
    // 96 × 120 × 4 = 46080 zero bytes. Despite the .png extension, the file holds raw transparent
    // RGBA pixels, not encoded image data.
    EXPECT_EQ(fileBytes(path), std::vector<std::uint8_t>(96 * 120 * 4, 0));
}

TEST_F(PaintUndoTest, ASnapshotFileIsTheRawDrawableBottomRowFirst) {
    // At scale 2 the snapshot follows the backing store: 192 pixels wide, so 192 × 240 × 4 =
    // 184320 bytes.
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        setDevice(scale, "17.0");
        auto surface = makeSurface(std::make_shared<Page>());
        const int w = surface->backingWidth(), h = surface->backingHeight();
        ASSERT_EQ(w, int(96 * scale));
        // Only the bottom row is drawn: it must be the file's first row.
        auto data = solidRGBA(w, h, {0, 0, 0, 0});
        // Only the buffer's first row is made opaque white. The drawing shows that row at the
        // bottom, and the file must start with it.
        std::fill_n(data.begin(), w * 4, 255);
        surface->drawiOS5Data(data, surface->bounds());
        surface->presentRenderBuffer();
        settle();
        const auto bytes = fileBytes(surface->history().items().back()->filePath);
        EXPECT_EQ(bytes.size(), std::size_t(w) * std::size_t(h) * 4);
        // Byte-for-byte equality proves that the file keeps the drawable's bottom-first row order
        // instead of flipping it.
        EXPECT_EQ(bytes, data);
    }
}

TEST_F(PaintUndoTest, StrokeUndoAndRedoPostTheirEventsAndCommitWhatIsShown) {
    auto surface = paintedSurface();
    // The loaded blue painting before any stroke. Undo must bring back exactly these pixels.
    const auto blank = PagePixels::of(*surface);
    auto events = recordSurfaceEvents();
    eraseAt(0);
    const auto erased = PagePixels::of(*surface);
    settle();
    // A stroke disables turning while its snapshot is queued and enables undo at once. Turning
    // comes back after the write.
    EXPECT_EQ(events.events(), (Events{"DisableTurnButtons", "EnableUndoButton YES", "EnableTurnButtons"}));
    ASSERT_TRUE(surface->history().canUndo());

    events.clear();
    surface->undo();
    // Undo from index 2 to 1 leaves nothing further back, so undo turns off and redo turns on.
    EXPECT_EQ(events.events(), (Events{"EnableUndoButton NO", "EnableRedoButton YES"}));
    EXPECT_EQ(PagePixels::of(*surface).data, blank.data);
    EXPECT_EQ(surface->history().currentStackIndex(), 1u);
    // Committed at once: the element names a copy of the state shown.
    EXPECT_FALSE(surface->lastContentFilePath());
    EXPECT_EQ(committedBytes(*surface->storeElement()), blank.data);

    events.clear();
    surface->redo();
    // Redo mirrors undo: at the newest item redo turns off and undo turns on, and the erased
    // pixels are committed.
    EXPECT_EQ(events.events(), (Events{"EnableRedoButton NO", "EnableUndoButton YES"}));
    EXPECT_EQ(PagePixels::of(*surface).data, erased.data);
    EXPECT_EQ(committedBytes(*surface->storeElement()), erased.data);

    // At the ends they do nothing.
    events.clear();
    // Starting from index 2, redo has nothing ahead and posts nothing. The first undo goes to
    // index 1 and posts its two events. The second undo, already at index 1, posts nothing.
    surface->redo();
    surface->undo();
    surface->undo();
    EXPECT_EQ(events.events(), (Events{"EnableUndoButton NO", "EnableRedoButton YES"}));
    EXPECT_EQ(surface->history().currentStackIndex(), 1u);
}

TEST_F(PaintUndoTest, ANewStrokeAfterTwoUndosDropsTheRedoTailAndItsFiles) {
    auto surface = paintedSurface();
    // Three strokes after the creation snapshot give four items. The two undos below leave index
    // 2, with items 2 and 3 as the redo tail.
    for (int i = 0; i < 3; ++i) {
        eraseAt(i);
        settle();
    }
    const auto items = surface->history().items();
    ASSERT_EQ(items.size(), 4u);
    surface->undo();
    surface->undo();
    auto events = recordSurfaceEvents();
    eraseAt(5);
    // Dropping the tail posts exactly one redo-off event. Turning is disabled first, because the
    // new snapshot is queued.
    EXPECT_EQ(events.count("EnableRedoButton NO"), 1u);
    EXPECT_EQ(events.events().front(), "DisableTurnButtons");
    settle();

    const auto& now = surface->history().items();
    // The tail's two items and their files are removed. The new snapshot takes slot 2, and index 3
    // points at it.
    ASSERT_EQ(now.size(), 3u);
    EXPECT_EQ(now[0], items[0]);
    EXPECT_EQ(now[1], items[1]);
    EXPECT_EQ(surface->history().currentStackIndex(), 3u);
    EXPECT_FALSE(fs::exists(items[2]->filePath));
    EXPECT_FALSE(fs::exists(items[3]->filePath));
    EXPECT_TRUE(fs::exists(now[2]->filePath));
    EXPECT_FALSE(surface->history().canRedo());
}

TEST_F(PaintUndoTest, QuickStrokesEnableTheTurnButtonsOnceAfterTheLastWrite) {
    auto surface = paintedSurface();
    auto events = recordSurfaceEvents();
    // No settle between strokes: each stroke queues its own snapshot before any of them is
    // written.
    for (int i = 0; i < 3; ++i) {
        eraseAt(i);
    }
    EXPECT_EQ(surface->queueCount(), 3);
    EXPECT_EQ(events.count("DisableTurnButtons"), 3u);
    EXPECT_EQ(events.count("EnableTurnButtons"), 0u);
    settle();
    // Turning returns only once, after the third write, even though each stroke enabled undo.
    EXPECT_EQ(events.count("EnableTurnButtons"), 1u);
    EXPECT_EQ(events.events().back(), "EnableTurnButtons");
    EXPECT_EQ(events.count("EnableUndoButton YES"), 3u);
    // The writes completed in order: the newest is the one to commit.
    EXPECT_EQ(surface->lastContentFilePath(), surface->history().items().back()->filePath);
    EXPECT_EQ(fileBytes(*surface->lastContentFilePath()), PagePixels::of(*surface).data);
}

TEST_F(PaintUndoTest, UndoAndRedoWhileASnapshotIsPendingChangeNothing) {
    auto surface = paintedSurface();
    eraseAt(0);
    settle();
    surface->undo();
    eraseAt(1); // its snapshot is pending, and it drops the redo tail
    const auto pending = PagePixels::of(*surface);
    auto events = recordSurfaceEvents();
    // With a snapshot pending, undo and redo are both ignored: no event, no pixel change, and the
    // index stays 2 (item 1 plus the new pending item).
    surface->undo();
    surface->redo();
    EXPECT_TRUE(events.events().empty());
    EXPECT_EQ(PagePixels::of(*surface).data, pending.data);
    EXPECT_EQ(surface->history().currentStackIndex(), 2u);
    settle();
    // Once the write is done, undo works again and goes to index 1.
    surface->undo();
    EXPECT_EQ(surface->history().currentStackIndex(), 1u);
}

TEST_F(PaintUndoTest, MoreThanFourPendingSnapshotsMakeStrokesIgnored) {
    auto surface = paintedSurface();
    // Five strokes without settling leave five snapshots queued, one past the limit of four.
    for (int i = 0; i < 5; ++i) {
        eraseAt(i);
    }
    ASSERT_EQ(surface->queueCount(), 5);
    const auto before = PagePixels::of(*surface);
    // A drag and a tap are both dropped: no new snapshot and no pixel change.
    stroke({{20, 100}, {30, 100}, {40, 100}, {50, 100}, {60, 100}, {70, 100}});
    tap({80, 100});
    EXPECT_EQ(surface->queueCount(), 5);
    EXPECT_EQ(PagePixels::of(*surface).data, before.data);
    settle();
    // After the queue drains, the same tap erases, leaving alpha 0 at its centre.
    tap({80, 100});
    EXPECT_EQ(PagePixels::of(*surface).at(80, 100)[3], 0);
}

TEST_F(PaintUndoTest, ANewStrokeNeverContinuesFromAnIgnoredEnd) {
    auto surface = paintedSurface();
    // A stroke whose moves were taken, but whose end comes while more than
    // four snapshots are pending (queued by the overlay's hand-overs).
    window->beginTouch(1, {10, 100});
    for (double x : {12.0, 14.0, 16.0}) {
        window->moveTouch(1, {x, 100});
    }
    // Five presents queue five snapshots, so the touch end arrives above the limit and is ignored.
    for (int i = 0; i < 5; ++i) {
        surface->presentRenderBuffer();
    }
    window->endTouch(1, {18, 100});
    settle();
    const auto before = PagePixels::of(*surface);

    // A tap far away stamps one dot there and draws nothing from the old points.
    tap({80, 20});
    const auto after = PagePixels::of(*surface);
    EXPECT_EQ(after.at(80, 20)[3], 0);
    // Outside a 17 × 17 square around (80, 20), every pixel of the 96 × 120 page must match the
    // earlier capture. A line joined from the old end at (18, 100) would fail here.
    for (int x = 0; x < 96; ++x) {
        for (int y = 0; y < 120; ++y) {
            if (std::abs(x - 80) > 8 || std::abs(y - 20) > 8) {
                ASSERT_EQ(after.at(x, y), before.at(x, y)) << x << "," << y;
            }
        }
    }
}

TEST_F(PaintUndoTest, ACancelledStrokeGoesBackToTheLastKnownState) {
    struct Case {
        const char* name;
        bool settleFirst; // the newest snapshot written, or still pending
    };
    // Both cases must end on the state after eraseAt(0), whether that stroke's snapshot is already
    // on disk or still queued.
    for (const Case& c : {Case{"written", true}, Case{"pending", false}}) {
        SCOPED_TRACE(c.name);
        auto surface = paintedSurface();
        eraseAt(0);
        if (c.settleFirst) {
            settle();
        }
        const auto known = PagePixels::of(*surface);
        const std::size_t entries = surface->history().count();
        window->beginTouch(7, {10, 100});
        for (double x : {20.0, 30.0, 40.0, 50.0, 60.0}) {
            window->moveTouch(7, {x, 100});
        }
        // Guards the test: the moves must have drawn something, otherwise the restore check below
        // would pass trivially.
        ASSERT_NE(PagePixels::of(*surface).data, known.data);
        window->cancelTouch(7);
        EXPECT_EQ(PagePixels::of(*surface).data, known.data);
        EXPECT_EQ(surface->history().count(), entries); // no snapshot
        // Drains any queued snapshot so that the next case starts clean.
        settle();
    }

    // A surface for rendering has no history: the loaded drawing comes back.
    ToolsManager::sharedToolsManager().setIsProcessing(true);
    auto rendering = paintedSurface();
    EXPECT_EQ(rendering->history().count(), 0u);
    const auto loaded = PagePixels::of(*rendering);
    window->beginTouch(8, {10, 60});
    for (double x : {20.0, 30.0, 40.0, 50.0, 60.0}) {
        window->moveTouch(8, {x, 60});
    }
    window->cancelTouch(8);
    EXPECT_EQ(PagePixels::of(*rendering).data, loaded.data);
    // The processing flag lives in shared tool state, so it is cleared again for the tests that
    // follow.
    ToolsManager::sharedToolsManager().setIsProcessing(false);
}

TEST_F(PaintUndoTest, ASecondSurfaceCommitsTheFirstOnesDrawingNotItsOwn) {
    auto first = paintedSurface();
    eraseAt(0);
    settle();
    ASSERT_TRUE(first->lastContentFilePath());
    const auto drawn = PagePixels::of(*first);

    auto otherPage = std::make_shared<Page>();
    // Making a second surface commits the first surface's drawing to the first surface's element
    // and clears its pending path.
    auto second = makeSurface(otherPage);
    EXPECT_FALSE(first->lastContentFilePath());
    EXPECT_EQ(committedBytes(*first->storeElement()), drawn.data);
    // The new page's element names no file yet.
    EXPECT_FALSE(second->storeElement()->contentFileName());

    // Merely showing a page makes nothing to commit.
    settle();
    EXPECT_FALSE(second->lastContentFilePath());
    // Posting a share request still writes no file for the second surface.
    platform::NotificationCenter::defaultCenter().postNotificationName("UserWantsToShare");
    EXPECT_FALSE(second->storeElement()->contentFileName());
    EXPECT_EQ(paintImageFiles().size(), 2u); // the stored one and the commit
}

TEST_F(PaintUndoTest, ShowingAStoredPageAndClosingItWritesNoNewPaintingFile) {
    auto surface = paintedSurface();
    eraseAt(0);
    settle();
    destroy(surface); // commits its drawing and removes its undo files
    settle();
    // Two PaintImage files: the one stored by paintedSurface and the one committed on destroy.
    ASSERT_EQ(paintImageFiles().size(), 2u);
    const auto stored = page->elements().front()->contentFileName();
    EXPECT_TRUE(undoFiles().empty());

    // Reopening the page loads the committed file. Closing it again with no stroke writes no third
    // file and keeps the element's file name.
    surface = makeSurface();
    settle();
    destroy(surface);
    settle();
    EXPECT_EQ(paintImageFiles().size(), 2u);
    EXPECT_EQ(page->elements().front()->contentFileName(), stored);
    EXPECT_TRUE(undoFiles().empty());
}

TEST_F(PaintUndoTest, ASurfaceHeldByItsQueuedSnapshotCommitsItWhenItGoes) {
    auto surface = paintedSurface();
    eraseAt(0);
    const auto drawn = PagePixels::of(*surface);
    // A weak pointer observes the surface's lifetime without extending it.
    const std::weak_ptr<PaintLayer> weak = surface;
    destroy(surface);
    EXPECT_FALSE(weak.expired()); // the pending write holds it
    settle();
    // The finishing write releases the last hold. The surface then commits its drawing and removes
    // its undo files.
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(committedBytes(*page->elements().front()), drawn.data);
    EXPECT_TRUE(undoFiles().empty());
}

TEST_F(PaintUndoTest, ASnapshotHoldsTheDrawingAsItWasWhenQueued) {
    auto surface = paintedSurface();
    // Presenting the red fill queues a snapshot. The green fill drawn before settle must not reach
    // that file, so the snapshot takes its pixels when it is queued.
    surface->drawiOS5Data(solidRGBA(96, 120, {255, 0, 0, 255}), surface->bounds());
    surface->presentRenderBuffer();
    surface->drawiOS5Data(solidRGBA(96, 120, {0, 255, 0, 255}), surface->bounds());
    settle();
    EXPECT_EQ(fileBytes(surface->history().items().back()->filePath), solidRGBA(96, 120, {255, 0, 0, 255}));
}

TEST_F(PaintUndoTest, StoredPaintingsOfAnyLengthAreReadSafely) {
    setDevice(2.0, "17.0"); // drawable 192 x 240
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool write;
        Rgba seen;
        const char* logged;
    };
    // Three sizes that each fill the 192 × 240 drawable after scaling, a buffer too short for any
    // of them, and a file that is gone.
    const Case cases[] = {
        {"this scale", solidRGBA(192, 240, {0, 0, 255, 255}), true, {0, 0, 255, 255}, nullptr},
        {"scale 1, scaled up", solidRGBA(96, 120, {255, 0, 0, 255}), true, {255, 0, 0, 255}, nullptr},
        {"scale 1.5, scaled", solidRGBA(144, 180, {0, 255, 0, 255}), true, {0, 255, 0, 255}, nullptr},
        {"too short", std::vector<std::uint8_t>(1000, 255), true, {0, 0, 0, 0}, "skipped"},
        {"missing", {}, false, {0, 0, 0, 0}, "cannot be read"},
    };
    // A surface made for rendering reads the painting its own way, with the same result.
    for (bool rendering : {false, true}) {
        // Every case runs once for an editing surface and once for a rendering surface.
        ToolsManager::sharedToolsManager().setIsProcessing(rendering);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (rendering ? ", rendering" : ""));
            logs.clear();
            auto storedPage = std::make_shared<Page>();
            auto stored = storePainting(*storedPage, c.bytes);
            // In the missing case the element still names its path, but the file itself is
            // deleted.
            if (!c.write) {
                fs::remove(*stored->contentFilePath());
            }

            auto surface = makeSurface(storedPage);
            EXPECT_EQ(surface->storeElement(), stored);
            // The surface is blank exactly when the expected colour is transparent, which is true
            // for the short and missing cases only.
            EXPECT_EQ(surface->isBlank(), c.seen[3] == 0);
            if (!surface->isBlank()) {
                // Only a non-blank surface is checked as an image. Its two opposite corners show
                // that the whole drawable was filled.
                const QImage image = surface->snapshotForRect(platform::Rect(0, 0, 192, 240)).qimage();
                ASSERT_EQ(image.size(), QSize(192, 240));
                const QColor seen(c.seen[0], c.seen[1], c.seen[2], c.seen[3]);
                EXPECT_EQ(image.pixelColor(0, 0), seen);
                EXPECT_EQ(image.pixelColor(191, 239), seen);
            }
            const auto seen = PagePixels::of(*surface);
            EXPECT_EQ(seen.at(0, 0), c.seen);
            EXPECT_EQ(seen.at(191, 239), c.seen);
            // Only the failing cases name a log text to look for.
            if (c.logged) {
                EXPECT_TRUE(logs.contains(c.logged));
            }
            settle();
        }
    }
    // Clears the shared processing flag after both passes.
    ToolsManager::sharedToolsManager().setIsProcessing(false);
}

// A surface made for rendering holds its painting as an image until something
// changes the drawing; then the drawable takes over with the painting on it.
TEST_F(PaintUndoTest, ARenderingSurfaceShowsItsPaintingAndDrawsOnItWhenAsked) {
    setDevice(2.0, "17.0");
    // Red over blue, so a row order mistake shows.
    auto bytes = solidRGBA(192, 240, {0, 0, 255, 255});
    const auto red = solidRGBA(192, 120, {255, 0, 0, 255});
    std::copy(red.begin(), red.end(), bytes.begin() + bytes.size() / 2);
    storePainting(*page, bytes);
    const platform::Rect whole(0, 0, 192, 240);
    auto editing = makeSurface();
    // The editing surface's full snapshot and a copied area are the reference the rendering
    // surface must match.
    const QImage shown = editing->snapshotForRect(whole).qimage();
    const QImage part = editing->duplicateArea(platform::Rect(10, 50, 30, 20)).qimage();
    settle();

    ToolsManager::sharedToolsManager().setIsProcessing(true);
    auto rendering = makeSurface();
    EXPECT_TRUE(rendering->hasDrawable());
    EXPECT_EQ(rendering->backingWidth(), 192);
    // Converted to the reference's format so that only the pixels are compared.
    EXPECT_EQ(rendering->snapshotForRect(whole).qimage().convertToFormat(shown.format()), shown);
    EXPECT_EQ(rendering->duplicateArea(platform::Rect(10, 50, 30, 20)).qimage(), part);

    const auto before = PagePixels::of(*rendering);
    // Buffer rows run bottom first, so the red second half is the picture's top: (0, 0) is red and
    // (0, 239) is blue.
    EXPECT_EQ(before.at(0, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(before.at(0, 239), (Rgba{0, 0, 255, 255}));
    selectTool(ToolTypeEraser, 2);
    // An eraser tap at (40, 60) in points lands on pixel (80, 120) at scale 2. The untouched
    // top-left corner staying red shows that the drawable took over with the painting on it.
    tap({40, 60});
    const auto after = PagePixels::of(*rendering);
    EXPECT_EQ(after.at(80, 120)[3], 0) << "erased";
    EXPECT_EQ(after.at(0, 0), (Rgba{255, 0, 0, 255}));
    settle();
    ToolsManager::sharedToolsManager().setIsProcessing(false);
}

TEST_F(PaintUndoTest, AFailedSnapshotWriteStaysOnTheHistoryAndUndoToItDoesNothing) {
    auto surface = paintedSurface();
    const std::string undoFolder = FilesUtils::getUndoFolder();
    // The undo folder replaced by a file: the next write cannot succeed.
    fs::remove_all(undoFolder);
    platform::writeFileAtomically(undoFolder, std::vector<std::uint8_t>{1});
    eraseAt(0);
    settle();
    EXPECT_TRUE(logs.contains("snapshot not written"));
    ASSERT_EQ(surface->history().count(), 2u);
    // The failed snapshot stays in the history as item 2, marked failed. Nothing is left to commit
    // and nothing is queued.
    EXPECT_EQ(surface->history().items()[1]->state, HistoryItem::State::failed);
    EXPECT_FALSE(surface->lastContentFilePath());
    EXPECT_EQ(surface->queueCount(), 0);

    // With the folder back, the next stroke's write succeeds, giving items 1 to 3 and index 3.
    fs::remove(undoFolder);
    fs::create_directories(undoFolder);
    eraseAt(1);
    settle();
    const auto shown = PagePixels::of(*surface);
    // Undo to the failed item 2 is refused, so the pixels and the index stay as they are.
    surface->undo();
    EXPECT_EQ(PagePixels::of(*surface).data, shown.data); // not cleared
    EXPECT_EQ(surface->history().currentStackIndex(), 3u);
}

TEST_F(PaintUndoTest, TheSurfaceWorksOnThePageCurrentWhenItWasMade) {
    auto note = std::make_shared<Note>();
    const auto own = note->currentPage();
    auto& notes = NotesManager::sharedNotesManager();
    notes.setCurrentNote(note);
    // Made without a page, the surface takes the current note's current page at creation.
    auto surface = PaintLayer::create(Rect(0, 0, 96, 120));
    window->addSubview(surface);
    settle();
    EXPECT_EQ(surface->page(), own);

    // A new page becomes current, but the surface must go on writing to its own page.
    const auto later = note->createPage(); // now current
    ASSERT_NE(note->currentPage(), own);
    own->setClearPage(true);
    // The present clears the clear-page flag and stores the painting only on the surface's own
    // page.
    surface->presentRenderBuffer();
    EXPECT_FALSE(own->clearPage());
    EXPECT_TRUE(later->clearPage());
    EXPECT_EQ(surface->findStoredElements(), own->elements().front());
    EXPECT_TRUE(later->elements().empty());
    notes.setCurrentNote(nullptr);
}

TEST_F(PaintUndoTest, WithoutADrawableTheSurfaceLogsAndTheEditorGoesOn) {
    auto events = recordSurfaceEvents();
    // Far beyond any texture size: no drawable can be made.
    auto surface = PaintLayer::create(Rect(0, 0, 200000, 100), page);
    window->addSubview(surface);
    EXPECT_FALSE(surface->hasDrawable());
    EXPECT_TRUE(logs.contains("PaintLayer: no drawable"));
    // Only the two history buttons are reported off. No snapshot is queued, so no turn events are
    // posted.
    EXPECT_EQ(events.events(), (Events{"EnableUndoButton NO", "EnableRedoButton NO"}));
    // Every touch, present and history call below must be ignored without failing.
    tap({10, 10});
    stroke({{10, 10}, {20, 20}, {30, 30}, {40, 40}, {50, 50}});
    surface->presentRenderBuffer();
    surface->undo();
    surface->redo();
    EXPECT_TRUE(surface->cutArea(Rect(0, 0, 10, 10)).isNull());
    EXPECT_FALSE(surface->currentPixels());
    EXPECT_EQ(surface->queueCount(), 0);
    settle();
    EXPECT_EQ(page->elements().size(), 1u); // the page still has its element
}

namespace {

// The auto-save asks every surface to commit its drawing before it encodes
// the notebook, so the last stroke is in the saved archive.
TEST_F(PaintUndoTest, AStrokeDrawnJustBeforeTheAutoSaveIsInTheSavedArchive) {
    auto note = std::make_shared<Note>();
    note->setDateCreated(platform::Date::dateWithTimeIntervalSince1970(1700000000));
    page = note->currentPage();
    auto& manager = NotesManager::sharedNotesManager();
    manager.setCurrentNote(note);
    // Turns auto save on for this note. It is turned off again at the end.
    manager.enableAutoSave(true);
    auto surface = paintedSurface();

    // Moves time to just before the 420-second tick, so the stroke's write can finish ahead of it.
    env.advance(419);
    eraseAt(0);
    settle(); // the stroke's snapshot is written; nothing has committed it yet
    const auto drawn = PagePixels::of(*surface);
    env.advance(1.1); // the tick at 420 s and the save 0.1 s later
    settle();

    // Archive classes must be registered before the saved note can be decoded.
    Note::registerArchiveClasses();
    const auto result =
        platform::KeyedUnarchiver::unarchiveObjectWithFile(NotesManager::archivePathForNote(*note));
    // A failed unarchive gives nullptr, and the assertion that follows stops the test.
    const auto saved = result ? result.root.objectAs<Note>() : nullptr;
    ASSERT_TRUE(saved);
    const auto paintings = editor_test::elementsOfType(*saved->pages().front(), StoreElement::Painting);
    ASSERT_FALSE(paintings.empty());
    // The newest painting element in the saved archive must name a file holding the stroke.
    EXPECT_EQ(committedBytes(*paintings.back()), drawn.data);
    manager.enableAutoSave(false);
}

} // namespace

// An export reads the next pages' drawings ahead; a surface for rendering
// takes one read at its own size and reads the file itself otherwise.
TEST_F(PaintUndoTest, ARenderingSurfaceTakesItsPaintingReadAheadAtItsSize) {
    const auto element = storePainting(*page, solidRGBA(96, 120, {255, 0, 0, 255}));
    const auto path = *element->contentFilePath();
    ToolsManager::sharedToolsManager().setIsProcessing(true);
    auto probe = makeSurface();
    // The size a stored painting is read at for this surface. Its pixel width must match the
    // drawable.
    const auto size = PaintLayer::storedPaintingSize(probe->bounds().size);
    ASSERT_EQ(size.pixelWidth, probe->backingWidth());
    // The probe was needed only to find that size.
    destroy(probe);

    struct Case {
        const char* name;
        PageReadAhead::PaintingSize readAt;
        Rgba seen;
    };
    const Case cases[] = {
        {"read ahead at its size", size, {255, 0, 0, 255}},
        {"read ahead at another size",
         {size.pixelWidth / 2, size.pixelHeight / 2, size.scale / 2},
         {0, 0, 255, 255}},
    };
    auto& readAhead = PageReadAhead::shared();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with the file red again.
        ASSERT_TRUE(platform::writeFileAtomically(path, solidRGBA(96, 120, {255, 0, 0, 255})));
        readAhead.keepFilesOf({page}, c.readAt);
        readAhead.painting(path, c.readAt); // read now
        // The file changes after the read (stored drawings never do; here it
        // shows which one the surface took).
        ASSERT_TRUE(platform::writeFileAtomically(path, solidRGBA(96, 120, {0, 0, 255, 255})));
        auto rendering = makeSurface();
        // Red means the surface took the read-ahead copy; blue means it read the changed file
        // itself.
        EXPECT_EQ(PagePixels::of(*rendering).at(0, 0), c.seen);
        destroy(rendering);
        // Clearing the read-ahead keeps one case's read out of the next case.
        readAhead.clear();
    }
    ToolsManager::sharedToolsManager().setIsProcessing(false);
}
