// The selection: drawing the box, its sizes, the edit menu's items, and cut,
// duplicate, delete and paste reaching the drawing through the page view.

#include "tests/editor/PageViewTestSupport.h"

#include "editor/SelectBox.h"
#include "editor/SelectLayer.h"
#include "model/Page.h"
#include "model/StoreElement.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/MenuController.h"

using namespace scribora;
using editor_test::PagePixels;
using editor_test::PageViewTest;
using platform::MenuController;
using platform::MenuItem;
using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

// Each test starts on a page view with the select tool chosen; the menu controller is shared, so
// the destructor hides its menu before the next test runs.
class SelectLayerTest : public PageViewTest {
protected:
    SelectLayerTest() {
        makePageView();
        ToolsManager::sharedToolsManager().setSelectedToolType(ToolTypeSelect);
        settle();
    }
    ~SelectLayerTest() override { MenuController::shared().setMenuVisible(false, false); }
    std::shared_ptr<SelectLayer> layer() const {
        return std::static_pointer_cast<SelectLayer>(pageView->selectLayer());
    }
    // Empty while the menu is hidden, so a test that expects items also proves the menu is shown.
    std::vector<std::string> menuTitles() const {
        std::vector<std::string> titles;
        if (MenuController::shared().isMenuVisible()) {
            for (const auto& item : MenuController::shared().visibleItems()) {
                titles.push_back(item.title);
            }
        }
        return titles;
    }
    // The menu's action as a tap on its item would perform it.
    void choose(const std::string& action) {
        auto responder = window->firstResponder();
        ASSERT_TRUE(responder);
        ASSERT_TRUE(responder->canPerformAction(action, nullptr));
        // The menu is hidden before the action runs, as a tap on an item would dismiss it; the
        // ASSERTs return early when no responder takes the action.
        MenuController::shared().setMenuVisible(false, false);
        responder->performAction(action, nullptr);
        settle();
    }
    // A red band across the page from y 100 to 140.
    void drawBand() {
        platform::BitmapContext band({768, 40}, 1.0);
        band.fillRect({0, 0, 768, 40}, platform::Color::fromRGBA(1, 0, 0));
        pageView->paintLayer()->drawImage(band.image(), Rect(0, 100, 768, 40), true);
        settle();
    }
    // Items shown for a box with no piece held, and for a box carrying a held piece.
    static inline const std::vector<std::string> kFirst{"Cut", "Duplicate", "Delete"};
    static inline const std::vector<std::string> kSecond{"Paste", "Cancel"};
};

TEST_F(SelectLayerTest, ATapMakesAStartBoxAndOffersOnlyTheSelectionsItems) {
    tap({200, 300});
    auto box = layer()->selectBox();
    ASSERT_TRUE(box);
    // A tap makes a 100 × 100 box with its origin at the tap point.
    EXPECT_EQ(box->frame(), Rect(200, 300, 100, 100));
    EXPECT_EQ(menuTitles(), kFirst);
    // The system's own edit actions are refused.
    EXPECT_FALSE(layer()->canPerformAction("copy:", nullptr));
    EXPECT_FALSE(layer()->canPerformAction("selectAll:", nullptr));
}

TEST_F(SelectLayerTest, DraggingGrowsFromTheLastSizeAndNeverBelow100) {
    // The box starts at the last size, 100 × 100, and grows by the drag of (200, 150) to 300 ×
    // 250, which then becomes the last size.
    stroke({{100, 100}, {200, 180}, {300, 250}});
    EXPECT_EQ(layer()->selectBox()->frame(), Rect(100, 100, 300, 250));
    EXPECT_EQ(layer()->lastSize(), (Size{300, 250}));
    tap({400, 500});
    EXPECT_EQ(layer()->selectBox()->frame(), Rect(400, 500, 300, 250));
    // Starting from 300 × 250, a drag of (−250, −250) would leave 50 × 0; each side is held at 100
    // instead.
    stroke({{50, 50}, {-200, -200}});
    EXPECT_EQ(layer()->selectBox()->frame().size, (Size{100, 100}));
}

TEST_F(SelectLayerTest, RectForOpenGLHasItsOriginAtTheBottomLeft) {
    // A box whose selected part is 100 × 50 at (10, 20), on a layer 960 high.
    const double m = SelectBox::margin();
    tap({10, 20});
    // The actual frame is the box's frame less the margin, so a 100 × 100 box selects 100 − m on
    // each side.
    EXPECT_EQ(layer()->selectBox()->getActualFrame(), Rect(10, 20, 100 - m, 100 - m));
    layer()->selectBox()->setFrame(Rect(10, 20, 100 + m, 50 + m));
    layer()->calculateRectForOpenGL();
    // With a 960-high layer, y flips to 960 − 20 − 50 = 890.
    EXPECT_EQ(layer()->rectForOpenGL(), Rect(10, 890, 100, 50));
}

TEST_F(SelectLayerTest, CutHoldsThePieceAcrossAToolChangeAndPasteDrawsIt) {
    drawBand();
    const double m = SelectBox::margin();
    // Select x 0..200, y 90..150 around the band's left part.
    stroke({{0, 90}, {100 + m, 90 + m}, {100 + m, 90 - 40 + m}});
    // The frame is set outright so the selected part is exactly 200 × 60 at (0, 90), covering the
    // band's rows 100 to 140.
    layer()->selectBox()->setFrame(Rect(0, 90, 200 + m, 60 + m));
    layer()->showMenuAfterAction();
    choose("cutSelector:");
    ASSERT_FALSE(layer()->image().isNull());
    EXPECT_EQ(layer()->image().size(), (Size{200, 60}));
    // Transparent inside the cut area and still opaque at x 300, outside it.
    EXPECT_EQ(PagePixels::of(*pageView->paintLayer()).at(100, 120)[3], 0);
    EXPECT_EQ(PagePixels::of(*pageView->paintLayer()).at(300, 120)[3], 255);

    // The commit right after the cut holds the cut: the stored painting is
    // transparent where the piece was.
    const auto element = pageView->paintLayer()->storeElement();
    ASSERT_TRUE(element && element->contentFilePath());
    // The stored content is raw RGBA at the page's 768 × 960 size.
    const auto stored = platform::Image::fromRawRGBAFile(*element->contentFilePath(), 768, 960);
    ASSERT_FALSE(stored.isNull());
    EXPECT_EQ(stored.qimage().pixelColor(100, 120).alpha(), 0);
    EXPECT_EQ(stored.qimage().pixelColor(300, 120).alpha(), 255);

    // Away and back: the box goes, the piece stays.
    ToolsManager::sharedToolsManager().setSelectedToolType(ToolTypePen);
    EXPECT_FALSE(layer()->selectBox());
    ToolsManager::sharedToolsManager().setSelectedToolType(ToolTypeSelect);
    // With a piece held, a tap makes a box sized to the piece plus margin, carrying the piece, and
    // the menu offers only Paste and Cancel.
    tap({0, 500});
    ASSERT_TRUE(layer()->selectBox());
    EXPECT_EQ(layer()->selectBox()->frame().size, (Size{200 + m, 60 + m}));
    EXPECT_FALSE(layer()->selectBox()->image().isNull());
    EXPECT_EQ(menuTitles(), kSecond);
    // The piece lands at the box: the band sat 10 to 50 below the piece's top at y 90, so under a
    // box at y 500 it covers rows 510 to 550, including (100, 530).
    choose("pastSelector:");
    EXPECT_EQ(PagePixels::of(*pageView->paintLayer()).at(100, 530), (editor_test::Rgba{255, 0, 0, 255}));
    EXPECT_TRUE(layer()->image().isNull());
    EXPECT_FALSE(layer()->selectBox());
    tap({300, 300});
    // After pasting, the last size is back to the default 100 × 100.
    EXPECT_EQ(layer()->selectBox()->frame().size, (Size{100, 100}));
}

TEST_F(SelectLayerTest, DuplicateKeepsTheDrawingDeleteClearsItCancelChangesNothing) {
    drawBand();
    // From 100 × 100, the drag of (100, 100) gives a 200 × 200 box at (50, 80), covering the band
    // at (100, 120).
    stroke({{50, 80}, {150, 180}});
    choose("duplicateSelector:");
    EXPECT_FALSE(layer()->image().isNull());
    EXPECT_EQ(PagePixels::of(*pageView->paintLayer()).at(100, 120)[3], 255);
    // Cancel drops the held copy and resets the last size to 100 × 100 without touching the page.
    choose("cancelSelector:");
    EXPECT_TRUE(layer()->image().isNull());
    EXPECT_EQ(layer()->lastSize(), (Size{100, 100}));
    EXPECT_EQ(PagePixels::of(*pageView->paintLayer()).at(100, 120)[3], 255);

    tap({50, 80});
    EXPECT_EQ(menuTitles(), kFirst);
    // Delete clears only the default box's area at (50, 80), leaving x 300 opaque, and removes the
    // box.
    choose("deleteSelector:");
    EXPECT_EQ(PagePixels::of(*pageView->paintLayer()).at(100, 120)[3], 0);
    EXPECT_EQ(PagePixels::of(*pageView->paintLayer()).at(300, 120)[3], 255);
    EXPECT_FALSE(layer()->selectBox());
}

} // namespace
