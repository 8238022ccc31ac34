#include "platform/ui/Button.h"
#include "platform/web/WebEngine.h"
#include "promotion/more/MoreToolBar.h"
#include "promotion/more/MoreView.h"
#include "promotion/more/UICustomWebView.h"
#include "shell/NotesToolBar.h"
#include "tests/shell/LibraryTestSupport.h"

#include <gtest/gtest.h>

using namespace scribora;
using namespace platform;

namespace {

Point centreInWindow(const std::shared_ptr<View>& view) {
    return view->convertPointToView(view->bounds().center(), nullptr);
}

// The library's More button flips the More screen in, always on its More
// page; its Back flips it out again, and the screen is made only once.
TEST(MoreScreenTest, MoreOpensOnTheMorePageAndBackReturnsToTheLibrary) {
    library_test::LibraryFixture f;
    // No engine in these tests: the pages stay blank.
    WebEngine::setFactory([] { return std::unique_ptr<WebContent>(); });
    UICustomWebView::setNetworkMonitor([] { return false; });
    EXPECT_FALSE(f.library->moreView());

    f.fingers.tap(centreInWindow(f.library->notesToolBar()->moreButton()));
    const auto more = f.library->moreView();
    ASSERT_TRUE(more);
    EXPECT_EQ(more->superview(), f.library->view());
    EXPECT_EQ(more->frame(), f.library->view()->bounds());
    EXPECT_EQ(more->currentWebView(), more->webViewsMap()[2]);
    f.env.advance(0.5);

    more->switchButtonTouchSelector(more->bottomButtons()[1]);
    f.fingers.tap(centreInWindow(more->toolBar()->backButton()));
    f.env.advance(0.5);
    EXPECT_FALSE(more->superview());
    EXPECT_TRUE(f.logs.contains("Screen: library"));

    f.fingers.tap(centreInWindow(f.library->notesToolBar()->moreButton()));
    EXPECT_EQ(f.library->moreView(), more);
    EXPECT_EQ(more->currentWebView(), more->webViewsMap()[2]);
    WebEngine::setFactory({});
    UICustomWebView::setNetworkMonitor({});
}

} // namespace
