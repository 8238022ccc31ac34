// The page view's layers at work: strokes drawn with touches reaching the
// painting surface, the tool-to-layer table, clearing the page, undo, and
// what creation and destruction do.

#include "tests/editor/PageViewTestSupport.h"

#include "editor/BackgroundLayer.h"
#include "model/NotesManager.h"
#include "model/StoreElement.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"

using namespace scribora;
using editor_test::NotificationRecorder;
using editor_test::PagePixels;
using editor_test::PageViewTest;
using editor_test::Rgba;
using platform::Point;
using platform::Rect;

namespace {

// A bare element with only its type set, used to seed a page before its view is made.
std::shared_ptr<StoreElement> elementOfType(StoreElement::Type type) {
    auto element = std::make_shared<StoreElement>();
    element->setElementType(type);
    return element;
}

// The subviews run bottom to top as background, images, paint, marker, text, select. Each fills
// the 768 × 960 page bounds and resizes with it, and the marker and paint layers point at each
// other.
TEST_F(PageViewTest, TheLayersStackInOrderOverThePageAndWorkOnItsPage) {
    makePageView();
    const auto& layers = pageView->subviews();
    const std::vector<std::shared_ptr<platform::View>> expected = {
        pageView->backgroundLayer(), pageView->imagesLayer(), pageView->paintLayer(),
        pageView->markerLayer(),     pageView->textLayer(),   pageView->selectLayer()};
    EXPECT_EQ(layers, expected);
    for (const auto& layer : layers) {
        EXPECT_EQ(layer->frame(), Rect(0, 0, 768, 960));
        EXPECT_EQ(layer->autoresizingMask(), platform::AutoresizingFlexibleSize);
    }
    EXPECT_TRUE(pageView->isMultipleTouchEnabled());
    EXPECT_TRUE(pageView->clipsToBounds());
    EXPECT_EQ(pageView->markerLayer()->paintLayer(), pageView->paintLayer());
    EXPECT_EQ(pageView->paintLayer()->markerLayer(), pageView->markerLayer());
    EXPECT_EQ(pageView->selectLayer()->target(), pageView);
    EXPECT_FALSE(pageView->backgroundLayer()->isUserInteractionEnabled());
    EXPECT_FALSE(pageView->backgroundLayer()->imageView()->image().isNull()); // the lined paper
    EXPECT_EQ(pageView->workingPage(), note->currentPage());
    EXPECT_EQ(pageView->paintLayer()->page(), note->currentPage());
}

TEST_F(PageViewTest, APenStrokeDrawnWithTouchesReachesTheSurface) {
    makePageView();
    auto surface = pageView->paintLayer();
    auto events = editor_test::recordSurfaceEvents();
    // Counted up front, so the check after the stroke can expect exactly one more entry.
    const auto entries = surface->history().count();

    stroke({{100, 200}, {200, 200}, {300, 200}, {400, 200}, {400, 260}});
    // Composited at the lift, presented with the next display.
    EXPECT_EQ(events.count("DisableTurnButtons"), 0u);
    display();
    EXPECT_EQ(events.count("DisableTurnButtons"), 1u);
    settle();

    const auto page = PagePixels::of(*surface);
    EXPECT_EQ(page.at(250, 200), (Rgba{255, 0, 0, 255}));
    // The pen's 5 pixels halved at a scale of 1: 2.5 wide.
    int painted = 0;
    // This counts the rows over half alpha across the horizontal line at x 250. A 2.5-pixel line
    // covers about 3 rows, hence 3 ± 1.
    for (int y = 190; y < 210; ++y) {
        painted += page.at(250, y)[3] > 127;
    }
    EXPECT_NEAR(painted, 3, 1);
    // 30 pixels below the line, nothing is painted.
    EXPECT_EQ(page.at(250, 230)[3], 0);
    // The overlay is clear and one snapshot went onto the history.
    const auto overlay = pageView->markerLayer()->bitmapData();
    EXPECT_TRUE(std::all_of(overlay.begin(), overlay.end(), [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(surface->history().count(), entries + 1);
    EXPECT_EQ(events.count("EnableUndoButton YES"), 1u);
    // clearPage() reports false once a stroke has landed on the page.
    EXPECT_FALSE(note->currentPage()->clearPage());
}

TEST_F(PageViewTest, StrokesLandWhereTheyWereDrawnAtEitherScale) {
    struct Case {
        double screenScale;
        const char* system;
        double drawingScale;
    };
    // On a 5.x system the drawing is at 1.5 while the overlay stays at 2.
    const Case cases[] = {{2.0, "17.0", 2.0}, {2.0, "5.1", 1.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system);
        // Both values are set before the view is made, and its drawing scale is checked right
        // after.
        platform::Screen::mainScreen().setScale(c.screenScale);
        platform::Device::currentDevice().setSystemVersion(c.system);
        makePageView();
        ASSERT_EQ(pageView->paintLayer()->drawingScale(), c.drawingScale);
        // The overlay follows the screen scale in both cases: 768 * 2 = 1536.
        EXPECT_EQ(pageView->markerLayer()->pixelWidth(), int(768 * c.screenScale));
        stroke({{100, 200}, {200, 200}, {300, 200}, {400, 200}, {400, 260}});
        display();
        settle();
        const auto page = PagePixels::of(*pageView->paintLayer());
        // Page points are scaled into drawing pixels: at 1.5, (250, 200) reads pixel (375, 300).
        const auto at = [&](double x, double y) {
            return page.at(int(x * c.drawingScale), int(y * c.drawingScale));
        };
        EXPECT_EQ(at(250, 200), (Rgba{255, 0, 0, 255}));
        EXPECT_EQ(at(250, 210)[3], 0);
        EXPECT_EQ(at(400, 240)[3], 0); // the last segment is never drawn
        // The view is dropped and settled, so the next case starts from a fresh one.
        pageView->removeFromSuperview();
        pageView.reset();
        settle();
    }
    // The destructor restores only the scale, so the version goes back here.
    platform::Device::currentDevice().setSystemVersion("17.0");
}

TEST_F(PageViewTest, MarkerStrokesAreEvenInThemselvesAndDarkenWhereTwoOverlap) {
    editor_test::selectTool(ToolTypeMarker, 0, 1);
    makePageView();
    // The first stroke crosses itself at (200, 200), and its short tail to (100, 110) is the
    // undrawn last segment.
    stroke({{100, 100}, {300, 300}, {300, 100}, {100, 300}, {100, 100}, {100, 110}});
    display();
    stroke({{50, 500}, {200, 500}, {350, 500}, {350, 510}});
    display();
    stroke({{200, 400}, {200, 500}, {200, 600}, {210, 600}});
    display();
    settle();
    const auto page = PagePixels::of(*pageView->paintLayer());
    // (150, 150) lies on one diagonal, (200, 200) where the two diagonals of the same stroke
    // cross, and (200, 500) where the second and third strokes cross. Two half coats give 128 +
    // 128 * 0.5 = 192.
    const Rgba single = page.at(150, 150), crossing = page.at(200, 200), overlap = page.at(200, 500);
    EXPECT_NEAR(single[3], 128, 3);
    EXPECT_NEAR(crossing[3], single[3], 3);
    EXPECT_NEAR(overlap[3], 192, 4); // two halves laid over each other
}

TEST_F(PageViewTest, ATapLeavesADotOfThePensWidth) {
    // Size index 8, which the test below measures as a dot 17 across.
    editor_test::selectTool(ToolTypePen, 7, 8);
    makePageView();
    tap({300, 300});
    display();
    settle();
    const auto page = PagePixels::of(*pageView->paintLayer());
    EXPECT_EQ(page.at(300, 300), (Rgba{255, 0, 0, 255}));
    // The radius is 8.5, so x 307 (7 away) is inside and x 311 (11 away) is outside.
    EXPECT_GT(page.at(307, 300)[3], 127); // diameter 17
    EXPECT_EQ(page.at(311, 300)[3], 0);
}

TEST_F(PageViewTest, ACancelledStrokeLeavesTheDrawingAndTheHistoryAlone) {
    makePageView();
    auto surface = pageView->paintLayer();
    const auto before = PagePixels::of(*surface);
    const auto entries = surface->history().count();
    // Touches are driven by hand so that a cancel can stand where the lift would be.
    window->beginTouch(1, onPage({100, 100}));
    window->moveTouch(1, onPage({200, 100}));
    window->moveTouch(1, onPage({300, 100}));
    window->cancelTouch(1);
    display();
    settle();
    // No pixel changed, no history entry was added and nothing is queued on the surface.
    EXPECT_EQ(PagePixels::of(*surface).countDifferent(before), 0);
    EXPECT_EQ(surface->history().count(), entries);
    EXPECT_EQ(surface->queueCount(), 0);
}

TEST_F(PageViewTest, TheSelectedToolsLayerAloneTakesTouches) {
    makePageView();
    struct Case {
        int tool;
        const char* layer; // none for the pencil
    };
    // The pen and the marker both draw through the marker layer, the eraser works on the paint
    // layer, and the pencil has no layer.
    const Case cases[] = {{ToolTypePencil, "none"},  {ToolTypePen, "marker"}, {ToolTypeMarker, "marker"},
                          {ToolTypeEraser, "paint"}, {ToolTypeText, "text"},  {ToolTypeImage, "images"},
                          {ToolTypeSelect, "select"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        ToolsManager::sharedToolsManager().setSelectedToolType(c.tool);
        const std::pair<const char*, std::shared_ptr<platform::View>> layers[] = {
            {"images", pageView->imagesLayer()},
            {"paint", pageView->paintLayer()},
            {"marker", pageView->markerLayer()},
            {"text", pageView->textLayer()},
            {"select", pageView->selectLayer()}};
        for (const auto& [name, layer] : layers) {
            // Exactly one of the five layers is enabled for each tool; the background is checked
            // separately as never interactive.
            EXPECT_EQ(layer->isUserInteractionEnabled(), std::string(name) == c.layer) << name;
        }
    }
    // The pencil draws nothing anywhere.
    ToolsManager::sharedToolsManager().setSelectedToolType(ToolTypePencil);
    stroke({{100, 100}, {200, 100}, {300, 100}});
    display();
    settle();
    EXPECT_EQ(PagePixels::of(*pageView->paintLayer()).at(150, 100)[3], 0);
    // With its tool selected, the text layer takes the touch.
    ToolsManager::sharedToolsManager().setSelectedToolType(ToolTypeText);
    // Page (100, 100) is window (100, 144).
    EXPECT_EQ(window->hitTest(onPage({100, 100}), nullptr), pageView->textLayer());
}

TEST_F(PageViewTest, ClearPageEmptiesTheDrawingAndTheBoxesAndKeepsAPaintingElement) {
    auto page = note->currentPage();
    // The text box and picture are on the page before the view is made, so clearing has to remove
    // them.
    page->addElement(elementOfType(StoreElement::TextBox));
    page->addElement(elementOfType(StoreElement::Picture));
    makePageView();
    stroke({{100, 100}, {200, 100}, {300, 100}, {300, 120}});
    display();
    settle();
    // Made after the stroke, so it counts only what the clear posts.
    NotificationRecorder removed{"RemoveAllElements"};

    platform::NotificationCenter::defaultCenter().postNotificationName("ClearPage");
    settle();
    EXPECT_EQ(PagePixels::of(*pageView->paintLayer()).at(150, 100)[3], 0);
    EXPECT_EQ(removed.count("RemoveAllElements"), 1u);
    // Only one Painting element survives, and it is the one the paint layer now writes to.
    ASSERT_EQ(page->elements().size(), 1u);
    EXPECT_EQ(page->elements().front()->elementType(), StoreElement::Painting);
    EXPECT_EQ(pageView->paintLayer()->storeElement(), page->elements().front());

    // Undo brings the drawing back (not the boxes).
    pageView->undo();
    EXPECT_GT(PagePixels::of(*pageView->paintLayer()).at(150, 100)[3], 200);
    EXPECT_EQ(page->elements().size(), 1u);
    pageView->redo();
    EXPECT_EQ(PagePixels::of(*pageView->paintLayer()).at(150, 100)[3], 0);
}

// Undo or redo before the display that hands a finished stroke over: the
// stroke is part of the drawing, so neither may drop it or an older one.
TEST_F(PageViewTest, UndoAndRedoRightAfterAStrokeLoseNoStroke) {
    makePageView();
    // Alpha at x 150 on row y, read fresh from the paint layer each call.
    const auto alpha = [&](int y) { return PagePixels::of(*pageView->paintLayer()).at(150, y)[3]; };
    // The short tail keeps the run from 100 to 300 drawn, since the last segment is not.
    const auto drawAt = [&](double y) { stroke({{100, y}, {200, y}, {300, y}, {300, y + 20}}); };
    drawAt(100);
    display();
    settle();

    // Undo: the stroke still waiting stays, and so does the one before.
    drawAt(300);
    // The undo comes before the display that would hand the stroke at 300 over.
    pageView->undo();
    display();
    settle();
    EXPECT_GT(alpha(300), 200);
    EXPECT_GT(alpha(100), 200);

    // Redo with the stroke at 300 undone: the new stroke replaces the redo tail.
    pageView->undo();
    ASSERT_EQ(alpha(300), 0);
    drawAt(500);
    // The stroke at 500 is still waiting when redo is asked.
    pageView->redo();
    display();
    settle();
    EXPECT_GT(alpha(500), 200);
    EXPECT_EQ(alpha(300), 0);
    EXPECT_GT(alpha(100), 200);

    // Each undo takes away one stroke, and redo brings it back.
    pageView->undo();
    EXPECT_EQ(alpha(500), 0);
    EXPECT_GT(alpha(100), 200);
    pageView->redo();
    EXPECT_GT(alpha(500), 200);
}

TEST_F(PageViewTest, APageViewPutAwayAfterATurnCommitsToItsOwnPageOnly) {
    auto first = note->currentPage();
    makePageView();
    stroke({{100, 100}, {200, 100}, {300, 100}, {300, 120}});
    display();
    settle();
    // A stroke that ends while the surface is busy stays in the overlay...
    window->beginTouch(1, onPage({100, 300}));
    window->moveTouch(1, onPage({200, 300}));
    window->moveTouch(1, onPage({300, 300}));
    // A queue count above zero makes the surface busy, so the lift leaves the stroke held in the
    // overlay.
    pageView->paintLayer()->setQueueCount(5);
    window->endTouch(1, onPage({300, 300}));
    EXPECT_TRUE(pageView->markerLayer()->holdsStroke());
    pageView->paintLayer()->setQueueCount(0);

    // The note moves on while the view still works on the first page.
    ASSERT_TRUE(note->moveToNextPage());
    auto second = note->currentPage();
    ASSERT_NE(second, first);
    // ... and reaches the old page's drawing when its view goes away.
    ToolsManager::sharedToolsManager().setCanEdit(false);
    pageView->removeFromSuperview();
    pageView.reset();
    settle();
    EXPECT_TRUE(ToolsManager::sharedToolsManager().canEdit());

    ASSERT_EQ(first->elements().size(), 1u);
    // The content file holds raw 768 × 960 RGBA rows bottom up, read through pixelAt; both the
    // stroke at 100 and the held one at 300 must be there.
    const auto path = first->elements().front()->contentFilePath();
    ASSERT_TRUE(path.has_value());
    const auto data = editor_test::fileBytes(*path);
    ASSERT_EQ(data.size(), std::size_t(768 * 960 * 4));
    EXPECT_GT(editor_test::pixelAt(data, 768, 960, 150, 100)[3], 200);
    EXPECT_GT(editor_test::pixelAt(data, 768, 960, 150, 300)[3], 200);
    // Nothing was written to the page the note turned to.
    EXPECT_TRUE(second->elements().empty());
}

TEST_F(PageViewTest, PendingSnapshotsBlockTheTurnsUntilTheyAreWritten) {
    makePageView();
    EXPECT_FALSE(pageView->isBlocked());
    // The two notifications switch isBlocked on and off directly, with no settle in between.
    platform::NotificationCenter::defaultCenter().postNotificationName("DisableTurnButtons");
    EXPECT_TRUE(pageView->isBlocked());
    platform::NotificationCenter::defaultCenter().postNotificationName("EnableTurnButtons");
    EXPECT_FALSE(pageView->isBlocked());
}

} // namespace
