// The selection's handlers on the page view: its rectangle, with the origin
// at the bottom left, reaches the surface's area operations where the page
// shows it.

#include "tests/editor/PageViewTestSupport.h"

#include "platform/graphics/BitmapContext.h"

using namespace scribora;
using editor_test::PagePixels;
using editor_test::PageViewTest;
using platform::Rect;

namespace {

// A selection layer with a fixed rectangle.
class FixedSelection : public PageViewPlaceholderLayer<PageViewSelectLayer> {
public:
    using PageViewPlaceholderLayer::PageViewPlaceholderLayer;
    Rect rectForOpenGL() const override { return rect; }
    Rect rect;
};

class PageViewSelectionTest : public PageViewTest {
protected:
    void makeWithSelection() {
        auto layers = PageViewLayers::standard();
        layers.makeSelectLayer = [this](const Rect& frame, const std::shared_ptr<Page>&) {
            selection = platform::View::create<FixedSelection>(frame);
            return selection;
        };
        pageView = PageView::create(kPageFrame, layers);
        notebookView->addSubview(pageView);
        settle();
        // A red band over the whole width from y 100 to 140 (seen from the top).
        platform::BitmapContext band({768, 40}, 1.0);
        band.fillRect({0, 0, 768, 40}, platform::Color::fromRGBA(1, 0, 0));
        pageView->paintLayer()->drawImage(band.image(), Rect(0, 100, 768, 40), true);
        settle();
        // The band's left half, from the bottom: y = 960 - 140.
        selection->rect = Rect(0, 820, 384, 40);
    }

    std::shared_ptr<FixedSelection> selection;
};

TEST_F(PageViewSelectionTest, DeleteAndPasteWorkWhereThePageShowsTheSelection) {
    makeWithSelection();
    EXPECT_EQ(pageView->selectLayer(), selection);
    EXPECT_EQ(selection->target(), pageView);
    pageView->deleteSelector();
    settle();
    auto page = PagePixels::of(*pageView->paintLayer());
    EXPECT_EQ(page.at(100, 120)[3], 0);
    EXPECT_EQ(page.at(500, 120)[3], 255);

    platform::BitmapContext blue({384, 40}, 1.0);
    blue.fillRect({0, 0, 384, 40}, platform::Color::fromRGBA(0, 0, 1));
    selection->rect = Rect(0, 500, 384, 40); // from the top: 420 to 460
    pageView->pastSelector(blue.image());
    settle();
    page = PagePixels::of(*pageView->paintLayer());
    EXPECT_EQ(page.at(100, 440), (editor_test::Rgba{0, 0, 255, 255}));
    EXPECT_EQ(page.at(100, 500)[3], 0);
}

TEST_F(PageViewSelectionTest, CutTakesTheAreaAwayAndDuplicateLeavesIt) {
    makeWithSelection();
    const auto copy = pageView->duplicateSelector();
    EXPECT_EQ(copy.size(), (platform::Size{384, 40}));
    EXPECT_EQ(copy.qimage().pixelColor(10, 10).red(), 255);
    EXPECT_EQ(PagePixels::of(*pageView->paintLayer()).at(100, 120)[3], 255);

    const auto cut = pageView->cutSelector();
    EXPECT_EQ(cut.size(), (platform::Size{384, 40}));
    EXPECT_EQ(cut.qimage().pixelColor(10, 10).red(), 255);
    settle();
    EXPECT_EQ(PagePixels::of(*pageView->paintLayer()).at(100, 120)[3], 0);
    EXPECT_EQ(PagePixels::of(*pageView->paintLayer()).at(500, 120)[3], 255);
}

} // namespace
