// A first start: the welcome guide swiped to its end and closed; then the
// store, a pack chosen and downloaded, and its papers used for a notebook.

#include "model/Note.h"
#include "tests/e2e/JourneyTest.h"
#include "tests/e2e/Layout.h"
#include "tests/e2e/NotebookFiles.h"

#include <QImage>
#include <csignal>

namespace e2e {
namespace {

using GuideAndStoreJourney = JourneyTest;

TEST_F(GuideAndStoreJourney, TheGuideIsSwipedAndClosedAndADownloadedPackGivesANotebookItsPaper) {
    ASSERT_NO_FATAL_FAILURE(launch({}, Guide::Keep));
    ASSERT_NE(app().log().find("Screen: tutorial"), std::string::npos);
    desktop().capture("guide-first-page");
    for (int page = 2; page <= 9; ++page) {
        desktop().drag({layout::kGuideSwipeFrom, layout::kGuideSwipeTo});
        ASSERT_TRUE(waitFor("Tutorial page " + std::to_string(page) + " of 9"));
    }
    desktop().capture("guide-last-page");
    desktop().tap(layout::kGuideClose);
    ASSERT_TRUE(waitFor("Tutorial closed"));

    desktop().tap(layout::kStoreButton);
    ASSERT_TRUE(waitFor("Screen: store"));
    ASSERT_TRUE(waitFor("Flip finished")); // touches wait for the flip's end
    desktop().tap(layout::storeRow(1));
    ASSERT_TRUE(waitFor("Store papers listed: Graph Paper"));
    ASSERT_TRUE(waitFor("Overlay gone"));
    desktop().capture("store-graph-paper");
    desktop().tap(layout::storeRowButton(1));
    ASSERT_TRUE(waitFor("item file path: graph-paper.zip"));
    ASSERT_TRUE(waitFor("Queue finished"));
    desktop().capture("store-installed");
    desktop().tap(layout::kStoreBack);
    ASSERT_TRUE(waitFor("Screen: library"));
    ASSERT_TRUE(waitFor("Flip finished"));

    // The new notebook's paper strip, moved on to the ninth category, offers the pack's papers.
    desktop().tap(layout::kAddButton);
    ASSERT_TRUE(waitForAll({"Panel: notebook", "Papers listed:"}));
    desktop().tap(layout::kPanelTitleField);
    ASSERT_TRUE(waitFor("Keyboard shown"));
    desktop().type("Graphs");
    for (int category = 1; category <= 8; ++category) {
        desktop().tap(layout::kPanelNextCategory);
        ASSERT_TRUE(waitFor("Papers listed:"));
    }
    ASSERT_NE(app().log().find("Papers listed: Graph Paper"), std::string::npos);
    desktop().capture("panel-graph-paper");
    desktop().tap(layout::kPanelCreate);
    ASSERT_TRUE(waitFor("Screen: notebook"));
    ASSERT_TRUE(waitFor("Overlay gone"));
    ASSERT_NO_FATAL_FAILURE(goHome());
    ASSERT_NO_FATAL_FAILURE(quit(SIGTERM));

    const auto graphs = notebookTitled(notebooksOnDisk(), "Graphs");
    ASSERT_TRUE(graphs);
    EXPECT_EQ(graphs->categoryIndex(), 8);
    EXPECT_EQ(graphs->backgroundFile().rfind("09_Graph Paper/", 0), 0u);
    EXPECT_EQ(graphs->backgroundFile().find("_thumb"), std::string::npos);
}

} // namespace
} // namespace e2e
