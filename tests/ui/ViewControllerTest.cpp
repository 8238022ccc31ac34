/*
 * Checks view controller life-cycle rules with a navigation controller in a window: when views
 * load, the order of appearance and delegate calls, push, pop and modal transitions, responder
 * chaining and memory warnings. Controllers bundles one test world: a clock, a shared log, a
 * window, and recording controllers A and B with A as the navigation root. It also adds a delegate
 * that writes into the same log. It hides the navigation bar so content fills the window, and its
 * destructor hides the shared status bar again because that object outlives each test. show()
 * makes nav the window's root and clears the log, so tests see only what follows.
 */
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/ControllerTestSupport.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

using namespace platform;
using testing_support::TestEnvironment;
using ui_test::RecordingController;
using Log = std::vector<std::string>;

namespace {

struct ShowLog : NavigationControllerDelegate {
    Log* log;
    explicit ShowLog(Log* l) : log(l) {}
    void willShowViewController(NavigationController&, const std::shared_ptr<ViewController>& c,
                                bool) override {
        log->push_back("delegate:willShow " + c->title());
    }
    void didShowViewController(NavigationController&, const std::shared_ptr<ViewController>& c,
                               bool) override {
        log->push_back("delegate:didShow " + c->title());
    }
};

// A plain struct rather than a fixture, so the table test can build a fresh world for each case.
struct Controllers {
    TestEnvironment env;
    Log log;
    std::shared_ptr<Window> window = Window::create(Rect(0, 0, 768, 1024));
    std::shared_ptr<RecordingController> a = std::make_shared<RecordingController>("A", &log);
    std::shared_ptr<RecordingController> b = std::make_shared<RecordingController>("B", &log);
    std::shared_ptr<NavigationController> nav = NavigationController::create(a);
    std::shared_ptr<ShowLog> delegate = std::make_shared<ShowLog>(&log);

    Controllers() {
        a->setTitle("A");
        b->setTitle("B");
        window->makeKeyAndVisible();
        nav->setNavigationBarHidden(true);
        nav->setDelegate(delegate);
    }
    ~Controllers() { StatusBar::sharedStatusBar()->setStatusBarHidden(true); }

    void show() {
        window->setRootViewController(nav);
        log.clear();
    }
};

// Mixing Controllers into a gtest Test lets TEST_F bodies use its members directly.
struct ControllerFixture : ::testing::Test, Controllers {};

} // namespace

TEST_F(ControllerFixture, TheRootControllersViewLoadsWhenTheNavigationControllerFirstShowsIt) {
    // Loading nav's own view does not load A's; that waits until nav first shows A.
    nav->view()->setAlpha(0);
    EXPECT_FALSE(a->isViewLoaded());
    StatusBar::sharedStatusBar()->setStatusBarHidden(false);
    window->setRootViewController(nav);
    EXPECT_EQ(log,
              (Log{"A:didLoad", "delegate:willShow A", "A:willAppear", "A:didAppear", "delegate:didShow A"}));
    // With the status bar visible, nav's view starts below its 20 points: 1024 − 20 = 1004.
    EXPECT_EQ(nav->view()->frame(), Rect(0, 20, 768, 1004));
    // A's frame is in nav's view coordinates, so it starts at 0,0 and takes nav's height.
    EXPECT_EQ(a->view()->frame(), Rect(0, 0, 768, 1004));
    EXPECT_EQ(a->view()->window(), window);
    // Screens lie under the status bar.
    EXPECT_EQ(window->subviews().back(), StatusBar::sharedStatusBar());
}

// Appearance calls of the leaving controller first, then of the arriving one;
// the did-calls come when the transition's animation ends.
struct AppearanceCase {
    const char* name;
    std::function<void(Controllers&)> before; // not animated, not logged
    std::function<void(Controllers&)> act;
    double duration;
    // wills must be logged as soon as act returns; dids only once duration has passed.
    Log wills;
    Log dids;
};

TEST(ControllerAppearance, CallsComeInTheKitsOrder) {
    // The modal lambdas capture m by reference, and it is reset in each case, so they present a
    // controller logging into that case's own Controllers.
    std::shared_ptr<RecordingController> m;
    const std::vector<AppearanceCase> cases = {
        {"push",
         nullptr,
         [](Controllers& f) { f.nav->pushViewController(f.b, true); },
         NavigationController::kSlideDuration,
         {"B:didLoad", "A:willDisappear(animated)", "B:willAppear(animated)", "delegate:willShow B"},
         {"A:didDisappear(animated)", "B:didAppear(animated)", "delegate:didShow B"}},
        {"pop",
         [](Controllers& f) { f.nav->pushViewController(f.b, false); },
         [](Controllers& f) { EXPECT_EQ(f.nav->popViewControllerAnimated(true), f.b); },
         NavigationController::kSlideDuration,
         {"B:willDisappear(animated)", "A:willAppear(animated)", "delegate:willShow A"},
         {"B:didDisappear(animated)", "A:didAppear(animated)", "delegate:didShow A"}},
        {"present covers the presenter",
         nullptr,
         [&](Controllers& f) { f.a->presentModalViewController(m, true); },
         ViewController::kModalTransitionDuration,
         {"M:didLoad", "A:willDisappear(animated)", "M:willAppear(animated)"},
         {"A:didDisappear(animated)", "M:didAppear(animated)"}},
        {"dismiss uncovers it",
         [&](Controllers& f) { f.a->presentModalViewController(m, false); },
         [](Controllers& f) { f.a->dismissModalViewControllerAnimated(true); },
         ViewController::kModalTransitionDuration,
         {"M:willDisappear(animated)", "A:willAppear(animated)"},
         {"M:didDisappear(animated)", "A:didAppear(animated)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Controllers f;
        auto mm = std::make_shared<RecordingController>("M", &f.log);
        m = mm;
        f.show();
        if (c.before) {
            c.before(f);
            // Clears what before logged, so only act's calls are compared.
            f.log.clear();
        }
        c.act(f);
        EXPECT_EQ(f.log, c.wills);
        // Just before the transition ends no did-call may have arrived; the last 0.01 s completes
        // it.
        f.env.advance(c.duration - 0.01);
        EXPECT_EQ(f.log.size(), c.wills.size());
        f.env.advance(0.01);
        Log all = c.wills;
        all.insert(all.end(), c.dids.begin(), c.dids.end());
        EXPECT_EQ(f.log, all);
    }
}

TEST_F(ControllerFixture, PushSlidesTheNewViewInFromTheRightAndPopSlidesItBack) {
    show();
    nav->pushViewController(b, true);
    EXPECT_EQ(nav->viewControllers(), (std::vector<std::shared_ptr<ViewController>>{a, b}));
    EXPECT_EQ(nav->topViewController(), b);
    // Half way, B's center lies between the screen centre 384 and its start 384 + 768, and A sits
    // exactly one screen width to its left.
    env.advance(NavigationController::kSlideDuration / 2);
    const double bx = b->view()->presentation().center.x, ax = a->view()->presentation().center.x;
    EXPECT_GT(bx, 384);
    EXPECT_LT(bx, 384 + 768);
    EXPECT_NEAR(bx - ax, 768, 1e-6); // the two move together
    env.advance(NavigationController::kSlideDuration);
    EXPECT_EQ(b->view()->frame(), Rect(0, 0, 768, 1024));
    // Once the push ends, the covered controller's view is out of the hierarchy.
    EXPECT_EQ(a->view()->superview(), nullptr);
    EXPECT_EQ(b->parentViewController(), nav);
    EXPECT_EQ(b->navigationController(), nav);

    EXPECT_EQ(nav->popViewControllerAnimated(true), b);
    // The stack changes at once even though the first pop still animates, so the second pop sees
    // only the root and returns null.
    EXPECT_EQ(nav->popViewControllerAnimated(true), nullptr); // the root stays
    env.advance(NavigationController::kSlideDuration);
    EXPECT_EQ(a->view()->frame(), Rect(0, 0, 768, 1024));
    EXPECT_EQ(b->view()->superview(), nullptr);
    EXPECT_EQ(b->parentViewController(), nullptr);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(ControllerFixture, APresentedControllerCoversTheScreenAndLinksBackWeakly) {
    StatusBar::sharedStatusBar()->setStatusBarHidden(false);
    show();
    auto m = std::make_shared<RecordingController>("M", &log);
    a->presentModalViewController(m, true);
    env.advance(ViewController::kModalTransitionDuration / 2);
    // The presented view's center is between the screen's middle and one screen height below it
    // while it rises.
    const double y = m->view()->presentation().center.y;
    EXPECT_GT(y, 512); // rising from below
    EXPECT_LT(y, 512 + 1024);
    env.advance(ViewController::kModalTransitionDuration);
    // Presented content also sits below the visible 20-point status bar.
    EXPECT_EQ(m->view()->frame(), Rect(0, 20, 768, 1004));
    EXPECT_EQ(nav->view()->superview(), nullptr); // the covered screen leaves the window
    EXPECT_EQ(a->presentedViewController(), m);
    EXPECT_EQ(m->presentingViewController(), a);

    // A second presentation while one shows is refused.
    auto other = std::make_shared<RecordingController>("O", &log);
    a->presentModalViewController(other, false);
    EXPECT_EQ(a->presentedViewController(), m);

    // The presented controller asks its presenter to dismiss it.
    m->dismissModalViewControllerAnimated(false);
    EXPECT_EQ(a->presentedViewController(), nullptr);
    EXPECT_EQ(m->view()->superview(), nullptr);
    EXPECT_EQ(nav->view()->superview(), window);
    EXPECT_TRUE(a->isViewVisible());

    // The presenter is not kept alive by what it presented.
    std::weak_ptr<ViewController> weakNav = nav;
    a->presentModalViewController(m, false);
    window->setRootViewController(nullptr);
    nav.reset();
    a.reset();
    EXPECT_TRUE(weakNav.expired());
    // m's link to its presenter reads null once a is destroyed.
    EXPECT_EQ(m->presentingViewController(), nullptr);
}

TEST_F(ControllerFixture, TouchesTheViewLeavesGoToItsControllerThenUpTheTree) {
    struct Toucher : ViewController {
        int ended = 0;
        // Only touchesEnded is overridden; the count shows the ended touch at (100,100) reached
        // the controller exactly once.
        void touchesEnded(const TouchSet&, const Event&) override { ++ended; }
    };
    auto toucher = std::make_shared<Toucher>();
    window->setRootViewController(toucher);
    window->beginTouch(1, {100, 100});
    window->endTouch(1, {100, 100});
    EXPECT_EQ(toucher->ended, 1);
    EXPECT_EQ(toucher->nextResponder(), window);
}

TEST_F(ControllerFixture, AMemoryWarningLetsGoOfAViewThatIsOffScreenOnly) {
    show();
    nav->pushViewController(b, false);
    // A is covered by B and off screen, B is shown, so only A gives up its view.
    a->didReceiveMemoryWarning();
    b->didReceiveMemoryWarning();
    EXPECT_FALSE(a->isViewLoaded());
    EXPECT_TRUE(b->isViewLoaded());
    log.clear();
    nav->popViewControllerAnimated(false);
    // The pop shows A again, so its view reloads and didLoad is the first entry.
    EXPECT_EQ(log.front(), "A:didLoad"); // loaded again when shown again
}

TEST_F(ControllerFixture, AShownNavigationBarCarriesTheTopTitleAboveTheContent) {
    nav->setNavigationBarHidden(false);
    show();
    // The 44-point bar sits above the content: 1024 − 44 = 980.
    EXPECT_EQ(a->view()->frame(), Rect(0, 44, 768, 980));
    nav->pushViewController(b, false);
    // The bar is found among nav's view's subviews by its dynamic type.
    auto bar = std::find_if(nav->view()->subviews().begin(), nav->view()->subviews().end(),
                            [](const auto& v) { return dynamic_cast<NavigationBar*>(v.get()); });
    ASSERT_NE(bar, nav->view()->subviews().end());
    EXPECT_EQ(static_cast<NavigationBar&>(**bar).title(), "B");
    // The bar is the frontmost subview, so pushed content never covers it.
    EXPECT_EQ(nav->view()->subviews().back(), *bar);
    nav->setNavigationBarHidden(true);
    // With the bar hidden, the top controller's view takes the whole window again.
    EXPECT_EQ(b->view()->frame(), Rect(0, 0, 768, 1024));
}
