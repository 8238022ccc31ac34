// Pictures on a page: placing the waiting photo with a tap, focus, moving,
// resizing with the ratio kept, keeping boxes on the page, deleting and
// rebuilding from the page's elements.

#include "tests/editor/PageViewTestSupport.h"

#include "editor/ImageBox.h"
#include "editor/ImagesLayer.h"
#include "editor/PageReadAhead.h"
#include "model/FilesUtils.h"
#include "model/Page.h"
#include "model/StoreElement.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "tests/support/PictureShapes.h"

#include <cstdlib>
#include <filesystem>

using namespace scribora;
using editor_test::PageViewTest;
using editor_test::solidPicture;
using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

class ImagesLayerTest : public PageViewTest {
protected:
    ImagesLayerTest() {
        makePageView();
        ToolsManager::sharedToolsManager().setSelectedToolType(ToolTypeImage);
        settle();
    }
    // The waiting picture lives in the shared tools manager, so it is cleared to keep one test's
    // unused picture from being placed in the next.
    ~ImagesLayerTest() override {
        ToolsManager::sharedToolsManager().setImageToAdd(std::nullopt);
        ToolsManager::sharedToolsManager().setImageFileToAdd(std::nullopt);
    }
    std::shared_ptr<ImagesLayer> layer() const {
        return std::static_pointer_cast<ImagesLayer>(pageView->imagesLayer());
    }
    // at() throws rather than reading past the boxes.
    std::shared_ptr<ImageBox> box(std::size_t i) const {
        return std::static_pointer_cast<ImageBox>(layer()->boxes().at(i));
    }
    // Stores a picture as the photo intake does and leaves it waiting.
    std::string waitWith(const platform::Image& picture) {
        const auto name = FilesUtils::storeImage(picture);
        EXPECT_TRUE(name);
        // Picture and file name together are the waiting state that a tap consumes.
        ToolsManager::sharedToolsManager().setImageToAdd(picture);
        ToolsManager::sharedToolsManager().setImageFileToAdd(*name);
        return *name;
    }
    std::string waitWith(Size size) { return waitWith(solidPicture(size)); }
    std::shared_ptr<ImageBox> place(const platform::Image& picture, Point at) {
        waitWith(picture);
        tap(at);
        // 0.3 s outlasts the 0.2 s slide that brings a new box inside the page.
        env.advance(0.3);
        // The newest box is the last one in the layer.
        return box(layer()->boxes().size() - 1);
    }
    std::shared_ptr<ImageBox> place(Size size, Point at) { return place(solidPicture(size), at); }
    std::vector<std::shared_ptr<StoreElement>> pictures() const {
        return editor_test::elementsOfType(*note->currentPage(), StoreElement::Picture);
    }
};

TEST_F(ImagesLayerTest, ATapPlacesTheWaitingPictureOnceAndSlidesItInside) {
    const auto name = waitWith({768, 512});
    ASSERT_TRUE(note->currentPage()->clearPage());
    tap({400, 300});
    ASSERT_EQ(layer()->boxes().size(), 1u);
    auto placed = box(0);
    // Centred on the tap, then brought inside the page in 0.2 s.
    EXPECT_EQ(placed->frame(), Rect(0, 44, 768, 512));
    EXPECT_TRUE(placed->hasAnimations());
    // This is past the 0.2 s slide.
    env.advance(0.25);
    EXPECT_FALSE(placed->hasAnimations());
    EXPECT_TRUE(placed->isFocuseEnabled());
    // clearPage() reports false once the page holds a picture.
    EXPECT_FALSE(note->currentPage()->clearPage());
    EXPECT_FALSE(ToolsManager::sharedToolsManager().imageFileToAdd());
    EXPECT_FALSE(ToolsManager::sharedToolsManager().imageToAdd());
    ASSERT_EQ(pictures().size(), 1u);
    EXPECT_EQ(pictures()[0]->contentFileName(), name);
    EXPECT_EQ(pictures()[0]->elementFrame(), Rect(0, 44, 768, 512));

    // The next tap only unfocuses; the one after does nothing.
    tap({100, 800});
    EXPECT_FALSE(placed->isFocuseEnabled());
    // No picture is waiting now, so this tap places nothing.
    tap({100, 800});
    EXPECT_EQ(layer()->boxes().size(), 1u);
    EXPECT_EQ(pictures().size(), 1u);
}

TEST_F(ImagesLayerTest, PicturesAreFittedNeverEnlargedAndCentredOnTheTap) {
    struct Case {
        Size picture;
        Size placed;
    } cases[] = {{{480, 960}, {480, 960}},
                 {{768, 900}, {640, 750}},
                 {{3000, 2000}, {960, 640}},
                 {{200, 100}, {200, 100}},
                 {{1000, 2000}, {480, 960}}};
    // Each expected size is the picture scaled by min(1, 960 / longer side, 640 / shorter side).
    // So 768 × 900 scales by 640/768 to 640 × 750, 3000 × 2000 by 0.32 to 960 × 640, and 200 × 100
    // not at all.
    for (const auto& c : cases) {
        EXPECT_EQ(ImageBox::placedSize(c.picture), c.placed) << c.picture.width << "x" << c.picture.height;
    }
    // A large portrait photo lands centred on the tap, not off to one side.
    auto placed = place({1200, 1600}, {384, 480});
    const Rect f = placed->frame();
    EXPECT_NEAR(f.width(), 640, 1e-6);
    EXPECT_NEAR(f.height(), 1600 * 640 / 1200.0, 1e-6);
    EXPECT_NEAR(f.midX(), 384, 1e-6);
    EXPECT_NEAR(f.midY(), 480, 1e-6);
}

TEST_F(ImagesLayerTest, TheCornerResizesWithTheRatioKeptAndTheShorterSideAtLeast100) {
    struct Case {
        Size start;
        double dx, dy;
        Size expected;
    } cases[] = {{{400, 200}, -300, 0, {200, 100}},
                 {{200, 400}, -300, 0, {100, 200}},
                 {{400, 200}, 100, -150, {500, 250}}}; // only the horizontal offset counts
    // 400 × 200 pulled 300 left would be 100 × 50, so the shorter side stops at 100, giving 200 ×
    // 100. Likewise 200 × 400 stops at width 100, and dy −150 in the third case changes nothing.
    for (const auto& c : cases) {
        auto placed = place(c.start, {300, 400});
        // Placing leaves the box focused; these two taps make the focus come from a tap on the box
        // itself.
        tap({300, 400}); // unfocus
        tap({300, 400}); // focus again
        ASSERT_TRUE(placed->isFocuseEnabled());
        const Rect f = placed->frame();
        // The drag starts five points in from the bottom-right corner, where resizing starts.
        const Point corner{f.maxX() - 5, f.maxY() - 5};
        stroke({corner, {corner.x + c.dx / 2, corner.y + c.dy / 2}, {corner.x + c.dx, corner.y + c.dy}});
        EXPECT_EQ(placed->frame().size, c.expected);
        // The top-left corner stays put while the size changes.
        EXPECT_EQ(placed->frame().origin, f.origin);
        EXPECT_EQ(placed->storeElement()->elementFrame(), placed->frame());
        // The box is deleted so the next case's taps at (300, 400) meet only that case's box.
        placed->deleteButtonTouchSelector();
    }
}

// The box has the picture's ratio, but the handles' margins around the
// picture's view differ: the picture is fitted and centred in the view, so
// its shapes keep their proportions on the screen and in the thumbnail.
TEST_F(ImagesLayerTest, APictureKeepsItsProportionsOnThePageAfterAResizeAndInTheThumbnail) {
    using testing_support::Shape;
    struct Case {
        const char* name;
        QSize picture;
        Shape shape;
        int side;
    };
    const Case cases[] = {
        {"wide, a circle", {300, 200}, Shape::Circle, 200},
        {"tall, a circle", {400, 1200}, Shape::Circle, 300},
        {"large and wide, a square", {1200, 800}, Shape::Square, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto placed =
            place(platform::Image(testing_support::pictureWithShape(c.picture, c.shape, c.side)), {384, 480});
        // The shape must be found inside the area where the picture is fitted in the box's image
        // view. It must be round or square within a pixel, sized as the picture's side scaled to
        // that area, and centred on it.
        const auto expectShape = [&](const QImage& image, const platform::View* in, double scale) {
            const auto& view = placed->imageContainer();
            // Where the whole picture fits, seen in `in` at `scale` pixels a point.
            const Rect fitted = platform::ImageView::contentRect(
                {double(c.picture.width()), double(c.picture.height())},
                view->convertRectToView(view->bounds(), in), platform::ContentMode::ScaleAspectFit);
            const QRectF area(fitted.minX() * scale, fitted.minY() * scale, fitted.width() * scale,
                              fitted.height() * scale);
            // For example, a 300-pixel-wide area for the 300-wide picture keeps a 200-pixel circle
            // at 200.
            const double across = c.side * area.width() / c.picture.width();
            const QRect found = testing_support::darkBounds(image, area.toAlignedRect());
            ASSERT_FALSE(found.isEmpty());
            // Round (or square) within a pixel, of the fitted size, in the middle.
            EXPECT_LE(std::abs(found.width() - found.height()), 1) << found.width() << "x" << found.height();
            EXPECT_NEAR(found.width(), across, 1.5);
            EXPECT_NEAR(QRectF(found).center().x(), area.center().x(), 1);
            EXPECT_NEAR(QRectF(found).center().y(), area.center().y(), 1);
        };
        const auto screen = [&] {
            platform::BitmapContext frame({768, 1024}, 1.0);
            window->renderFrame(frame);
            return frame.image().qimage();
        };
        // The check is made with no box focused.
        layer()->removeFocuseFromAll();
        expectShape(screen(), window.get(), 1);

        tap({placed->frame().midX(), placed->frame().midY()});
        ASSERT_TRUE(placed->isFocuseEnabled());
        const Point corner{placed->frame().maxX() - 5, placed->frame().maxY() - 5};
        // Dragging 60 points left from the corner shrinks the box with its ratio kept.
        stroke({corner, {corner.x - 30, corner.y}, {corner.x - 60, corner.y}});
        env.advance(0.3);
        layer()->removeFocuseFromAll();
        expectShape(screen(), window.get(), 1);

        // This writes the page's thumbnail, which is then read back from the page.
        pageView->storeImage();
        const auto thumbnail = note->currentPage()->getPageImage();
        ASSERT_TRUE(thumbnail);
        // The thumbnail is of the page view, so the fitted area is taken in the page view and
        // scaled by thumbnail pixels per page-frame point.
        expectShape(thumbnail->qimage(), pageView.get(), thumbnail->qimage().width() / kPageFrame.width());
        placed->deleteButtonTouchSelector();
    }
}

TEST_F(ImagesLayerTest, CheckSizeFitsBothSidesIntoThePage) {
    struct Case {
        Rect frame;
        Rect expected;
    } cases[] = {{{0, 0, 900, 600}, {0, 0, 768, 512}},
                 {{0, 0, 700, 1050}, {0, 0, 640, 960}}, // never above the page after a move
                 {{10, 10, 300, 200}, {10, 10, 300, 200}}};
    // 900 × 600 scales by 768/900 to 768 × 512, and 700 × 1050 by 960/1050 to 640 × 960 with its
    // origin kept. A frame already inside is unchanged.
    for (const auto& c : cases) {
        EXPECT_EQ(ImageBox::fittedInside(c.frame, {768, 960}), c.expected);
    }
    // 400 × 600 is within the placing limits, so it lands unscaled at (100, 100).
    auto placed = place({400, 600}, {300, 400});
    const Rect f = placed->frame();
    const Point corner{f.maxX() - 5, f.maxY() - 5};
    // Pulled 500 right, a 900-wide box with the ratio kept would be 1350 high, so the page's 960
    // height limits it to 640 × 960.
    stroke({corner, {corner.x + 500, corner.y}});
    EXPECT_EQ(placed->frame().size, (Size{640, 960}));
    // After 0.3 s no animation remains and the element holds the same frame.
    env.advance(0.3);
    EXPECT_FALSE(placed->hasAnimations());
    EXPECT_EQ(placed->storeElement()->elementFrame(), placed->frame());
}

TEST_F(ImagesLayerTest, AnUnfocusedBoxIsNotDraggedButTheLiftFocusesAndRaisesIt) {
    auto first = place({200, 200}, {200, 200});
    tap({600, 800}); // a tap while a box is focused only unfocuses
    // The first box covers 100–300 on both axes and the second 200–400, so (150, 150) touches only
    // the first.
    auto second = place({200, 200}, {300, 300});
    ASSERT_NE(first, second);
    tap({600, 800}); // unfocus all
    const Rect before = first->frame();
    // A drag on the unfocused first box leaves it where it is; lifting focuses it and moves it to
    // the top of the layer.
    stroke({{150, 150}, {160, 150}, {250, 150}});
    EXPECT_EQ(first->frame(), before);
    EXPECT_TRUE(first->isFocuseEnabled());
    EXPECT_FALSE(second->isFocuseEnabled());
    EXPECT_EQ(layer()->subviews().back(), first);
    // Focused, it moves with the finger and slides back inside on lift.
    stroke({{150, 150}, {100, 150}, {-100, 150}});
    EXPECT_EQ(first->frame().minX(), 0);
    EXPECT_EQ(first->storeElement()->elementFrame().minX(), 0);
}

TEST_F(ImagesLayerTest, DeletingRemovesTheElementButKeepsTheFile) {
    const auto name = waitWith({300, 300});
    tap({300, 300});
    auto placed = box(0);
    // The delete button is driven as a touch-up-inside.
    placed->deleteButton()->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
    EXPECT_TRUE(layer()->boxes().empty());
    EXPECT_FALSE(layer()->currentBoxInFocuse());
    EXPECT_TRUE(pictures().empty());
    // The stored file stays in the library folder after the element goes.
    EXPECT_TRUE(std::filesystem::exists(FilesUtils::getLibraryFolder() + "/" + name));
}

TEST_F(ImagesLayerTest, ANewPageViewRebuildsThePicturesAndRefusesBadNames) {
    place({300, 200}, {300, 300});
    // Elements naming no readable file: a missing one, and names that lead to folders.
    for (const char* name : {"missing-image", "..", "."}) {
        auto element = std::make_shared<StoreElement>();
        element->setElementType(StoreElement::Picture);
        element->setElementFrame({10, 10, 100, 100});
        element->setElementContent(std::string(name));
        note->currentPage()->addElement(element);
    }
    pageView->removeFromSuperview();
    pageView.reset();
    makePageView();
    // The one real picture plus the three bad elements each get a box.
    ASSERT_EQ(layer()->boxes().size(), 4u);
    EXPECT_EQ(box(0)->image().size(), (Size{300, 200}));
    // The rebuilt real picture starts unfocused.
    EXPECT_FALSE(box(0)->isFocuseEnabled());
    for (std::size_t i = 1; i < 4; ++i) {
        // Boxes for the bad names exist but hold no image.
        EXPECT_TRUE(box(i)->image().isNull());
    }
    EXPECT_FALSE(box(0)->setImageFile(".."));
    EXPECT_FALSE(box(0)->setImageFile(""));
    // A placing with a bad name places nothing.
    ToolsManager::sharedToolsManager().setImageToAdd(solidPicture({100, 100}));
    // With ".." as the waiting file name, the tap places nothing and the waiting name is cleared.
    ToolsManager::sharedToolsManager().setImageFileToAdd(std::string(".."));
    tap({500, 500});
    EXPECT_EQ(layer()->boxes().size(), 4u);
    EXPECT_FALSE(ToolsManager::sharedToolsManager().imageFileToAdd());

    // Clearing the page's elements empties the layer of boxes and subviews.
    note->currentPage()->removeAllElements();
    EXPECT_TRUE(layer()->boxes().empty());
    EXPECT_TRUE(layer()->subviews().empty());
}

TEST_F(ImagesLayerTest, PicturesReadAheadAreWhatANewPageViewShowsUntilLetGo) {
    const auto name = place({300, 200}, {300, 300})->storeElement()->contentFileName();
    ASSERT_TRUE(name);
    auto missing = std::make_shared<StoreElement>();
    missing->setElementType(StoreElement::Picture);
    missing->setElementFrame({10, 10, 100, 100});
    missing->setElementContent(std::string("missing-image"));
    note->currentPage()->addElement(missing);
    // The shared read-ahead keeps the current page's files, read at this drawing size.
    auto& readAhead = PageReadAhead::shared();
    const PageReadAhead::PaintingSize drawing{768, 960, 1.0};
    readAhead.keepFilesOf({note->currentPage()}, drawing);
    // The file changes under the read (picture files never do; here it
    // shows which one a box took).
    const auto path = FilesUtils::pathForStoredName(FilesUtils::getLibraryFolder(), *name);
    ASSERT_TRUE(path);
    // Done reading before the change, whether a worker or this thread read it.
    ASSERT_TRUE(readAhead.picture(*path));
    ASSERT_TRUE(platform::writeFileAtomically(*path, solidPicture({120, 80}).pngData()));
    // Each call throws the page view away, builds a new one and returns the first box's image
    // size.
    const auto rebuiltSizes = [&] {
        pageView->removeFromSuperview();
        pageView.reset();
        makePageView();
        EXPECT_EQ(layer()->boxes().size(), 2u);
        EXPECT_TRUE(box(1)->image().isNull()); // a failed read stays the box's own
        return box(0)->image().size();
    };
    // While the page is kept, the new page view takes the read-ahead copy, not the file's 120 ×
    // 80.
    EXPECT_EQ(rebuiltSizes(), (Size{300, 200}));
    // Letting go of all pages makes the next build read the file itself.
    readAhead.keepFilesOf({}, drawing);
    EXPECT_EQ(rebuiltSizes(), (Size{120, 80}));
    // Keeping the page again reads the file as it now is, and clear() drops what was kept; either
    // way the box shows 120 × 80.
    readAhead.keepFilesOf({note->currentPage()}, drawing);
    readAhead.clear();
    EXPECT_EQ(rebuiltSizes(), (Size{120, 80}));
}

} // namespace
