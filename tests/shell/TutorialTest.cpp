#include "shell/Tutorial.h"
#include "editor/BlockerView.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/Button.h"
#include "shell/PageControl.h"
#include "shell/PopoverManager.h"
#include "tests/shell/LibraryTestSupport.h"

#include <gtest/gtest.h>

using namespace scribora;
using namespace platform;
using library_test::LibraryFixture;

namespace {

struct PageRecorder : PageControlDelegate {
    std::vector<int> pages;
    void pageControlPageDidChange(scribora::PageControl& control) override {
        pages.push_back(control.currentPage());
    }
};

// Counts the lifts that reach it from its subviews.
struct LiftCounter : View {
    using View::View;
    int lifts = 0;
    void touchesEnded(const TouchSet&, const Event&) override { ++lifts; }
};

std::vector<std::shared_ptr<BlockerView>> backdrops(const View& root) {
    std::vector<std::shared_ptr<BlockerView>> found;
    for (const auto& sub : root.subviews()) {
        if (auto blocker = std::dynamic_pointer_cast<BlockerView>(sub)) {
            found.push_back(blocker);
        }
    }
    return found;
}

} // namespace

TEST(TutorialTest, NineDotsAreCentredAndTapsChangeThePageOnlyForADelegate) {
    testing_support::TestEnvironment env;
    auto window = Window::create(Rect(0, 0, 768, 1024));
    window->makeKeyAndVisible();
    TouchSimulator fingers(window, [&env](double s) { env.advance(s); });
    auto control = View::create<scribora::PageControl>(Rect(108, 436, 400, 36));
    window->addSubview(control);
    control->setNumberOfPages(9);

    // 9 dots of 7 with gaps of 7: 119 points, centred on 308 in the window.
    EXPECT_EQ(control->dotRect(0), Rect(140.5, 14.5, 7, 7));
    EXPECT_EQ(control->dotRect(8).maxX(), 259.5);
    const Point fourth = window->convertPointFromView(control->dotRect(3).center(), control.get());

    fingers.tap(fourth);
    EXPECT_EQ(control->currentPage(), 0); // no delegate: the dots only show

    auto recorder = std::make_shared<PageRecorder>();
    control->setDelegate(recorder);
    fingers.tap(fourth);
    EXPECT_EQ(control->currentPage(), 3);
    fingers.tap(Point{fourth.x, fourth.y + 10}); // beyond 7 points of the middle line
    fingers.tap(window->convertPointFromView(Point{250 + 14 * 5, 18}, control.get())); // right of the row
    EXPECT_EQ(recorder->pages, std::vector<int>{3});

    // The rest of a tap goes on up to whatever holds the dots (the library
    // ends its editing on a lift), as from any plain view.
    auto holder = View::create<LiftCounter>(Rect(0, 0, 768, 1024));
    window->addSubview(holder);
    holder->addSubview(control);
    fingers.tap(fourth);
    fingers.tap(window->convertPointFromView(Point{20, 18}, control.get())); // beside the row
    EXPECT_EQ(holder->lifts, 2);

    control->setCurrentPage(12);
    EXPECT_EQ(control->currentPage(), 8);
    control->setNumberOfPages(2);
    EXPECT_EQ(control->currentPage(), 1);
}

TEST(TutorialTest, TheButtonSaysCloseOnlyOnTheLastPage) {
    testing_support::TestEnvironment env;
    auto tutorial = View::create<Tutorial>();
    const auto& scroll = *tutorial->contentScrollView();
    ASSERT_EQ(tutorial->tutorialViews().size(), 9u);
    EXPECT_EQ(scroll.contentSize().width, 9 * 586);
    auto label = std::dynamic_pointer_cast<Label>(tutorial->tutorialViews()[8]->viewWithTag(3));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(),
              "Email a single page or entire notebook\nas image or PDF file. Backup to your Dropbox\n"
              "or Evernote account, or save it to Photos and iTunes");

    struct Step {
        double offset;
        int page;
        const char* title;
    };
    const Step steps[] = {
        {8 * 586, 8, "Close"},      {7 * 586, 7, "Skip"},
        {7 * 586 + 585, 7, "Skip"}, // within the eighth page: nothing changes
        {8 * 586 + 40, 8, "Close"}, // a bounce past the end stays on the last page
        {3 * 586, 3, "Skip"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.offset);
        tutorial->contentScrollView()->setContentOffset(Point{step.offset, 0}, false);
        EXPECT_EQ(tutorial->pageControl()->currentPage(), step.page);
        EXPECT_EQ(tutorial->closeButton()->titleForState(ControlStateNormal), step.title);
    }
}

TEST(TutorialTest, TheCurrentPagesDotIsBlackAndTheOthersLightGrey) {
    testing_support::TestEnvironment env;
    auto tutorial = View::create<Tutorial>();
    tutorial->contentScrollView()->setContentOffset(Point{3 * 586, 0}, false);
    const auto& control = *tutorial->pageControl();
    ASSERT_EQ(control.currentPage(), 3);
    BitmapContext context(control.bounds().size, 1, Opacity::Opaque);
    context.fillRect(control.bounds(), Color::white());
    control.renderInContext(context);
    const QImage pixels = context.image().qimage().convertToFormat(QImage::Format_ARGB32);
    for (int page = 0; page < 9; ++page) {
        SCOPED_TRACE(page);
        const Point centre = control.dotRect(page).center();
        const QColor seen = pixels.pixelColor(int(centre.x), int(centre.y));
        const int want = page == 3 ? 0 : 170; // black; grey of two thirds
        EXPECT_NEAR(seen.red(), want, 12);
        EXPECT_NEAR(seen.green(), want, 12);
        EXPECT_NEAR(seen.blue(), want, 12);
    }
}

TEST(TutorialTest, TheHubShowsItOnceOverAnInertBackdropAndEachShowingStartsAtTheFirstPage) {
    // A first run: the library's appearance asked for the guide.
    LibraryFixture f(Rect(0, 0, 768, 1024), LibraryFixture::Guide::Keep);
    const auto root = f.library->view();
    const auto& tutorial = f.library->tutorial();
    ASSERT_TRUE(tutorial);
    EXPECT_EQ(tutorial->superview(), root);
    EXPECT_EQ(tutorial->transform(), AffineTransform::identity());
    EXPECT_EQ(tutorial->frame().center(), root->bounds().center());
    ASSERT_EQ(backdrops(*root).size(), 1u);
    EXPECT_EQ(tutorial->alpha(), 1);
    f.env.advance(0.5); // touches wait for the end of the animation
    const auto backdrop = backdrops(*root).front();
    EXPECT_NEAR(backdrop->alpha(), 0.4, 1e-9);

    // The library appears again and the settings row asks too: still one guide, one backdrop.
    NotificationCenter::defaultCenter().postNotificationName("Show Tutorial");
    f.library->viewDidAppear(false);
    EXPECT_EQ(backdrops(*root).size(), 1u);

    // A touch on the backdrop does nothing; the guide stays.
    f.fingers.tap(Point{20, 1000});
    EXPECT_EQ(tutorial->superview(), root);

    tutorial->contentScrollView()->setContentOffset(Point{8 * 586, 0}, false);
    const Point close =
        tutorial->closeButton()->convertPointToView(tutorial->closeButton()->bounds().center(), nullptr);
    f.fingers.tap(close);
    f.env.advance(0.49);
    EXPECT_EQ(tutorial->superview(), root); // still shrinking
    f.env.advance(0.01);
    EXPECT_EQ(tutorial->superview(), nullptr);
    EXPECT_TRUE(backdrops(*root).empty());
    EXPECT_TRUE(f.logs.contains("Tutorial closed"));

    NotificationCenter::defaultCenter().postNotificationName("Show Tutorial");
    EXPECT_EQ(tutorial->pageControl()->currentPage(), 0);
    EXPECT_EQ(tutorial->closeButton()->titleForState(ControlStateNormal), "Skip");
    f.env.advance(0.5);
    EXPECT_EQ(tutorial->transform(), AffineTransform::identity());
    EXPECT_EQ(tutorial->alpha(), 1);
    EXPECT_EQ(backdrops(*root).size(), 1u);
}
