// A first start: the welcome guide swiped to its end and closed; then the
// store, a pack chosen and downloaded, and its papers used for a notebook.

#include "model/Note.h"
#include "tests/e2e/JourneyTest.h"
#include "tests/e2e/Layout.h"
#include "tests/e2e/NotebookFiles.h"
#include "tests/e2e/ScreenText.h"

#include <QImage>
#include <csignal>

namespace e2e {
namespace {

using GuideAndStoreJourney = JourneyTest;

// The guide's nine dots, 14 apart: the page's own dark, the others light grey.
constexpr int kDotY = 716;
int dotX(int page) {
    return 328 + 14 * (page - 1);
}
bool dotsShowPage(const QImage& screen, int page) {
    for (int dot = 1; dot <= 9; ++dot) {
        const int grey = qGray(screen.pixel(dotX(dot), kDotY));
        if (dot == page ? grey > 60 : (grey < 130 || grey > 220)) {
            return false;
        }
    }
    return true;
}
bool isRed(QRgb p) {
    return qRed(p) > 150 && qGreen(p) < 90 && qBlue(p) < 90;
}
bool isGrey(QRgb p) {
    return std::abs(qRed(p) - qBlue(p)) < 20 && qGray(p) > 90 && qGray(p) < 200;
}
// A pack row's button beside its title text.
QPoint buttonFace(int row) {
    return layout::storeRowButton(row) - QPoint(28, 0);
}
// Paper at a grid thumbnail's middle: near white.
bool isPaper(QRgb p) {
    return qGray(p) > 200;
}

TEST_F(GuideAndStoreJourney, TheGuideIsSwipedAndClosedAndADownloadedPackGivesANotebookItsPaper) {
    ASSERT_NO_FATAL_FAILURE(launch({}, Guide::Keep));
    ASSERT_NE(app().log().find("Screen: tutorial"), std::string::npos);
    const platform::Font guideText("Helvetica", 17);
    const platform::Font buttonText("Helvetica-Bold", 12);
    // The next frames bring each state to the screen: captured until it shows.
    const QImage first = captureWhen("guide-first-page", [&](const QImage& screen) {
        return dotsShowPage(screen, 1) && findText(screen, QRect(598, 740, 74, 30), "Skip", buttonText);
    });
    EXPECT_TRUE(dotsShowPage(first, 1)) << "the first dot is the dark one";
    EXPECT_TRUE(findText(first, QRect(100, 590, 568, 40), "Scribora is an easy to use", guideText));
    EXPECT_TRUE(findText(first, QRect(598, 740, 74, 30), "Skip", buttonText));
    for (int page = 2; page <= 9; ++page) {
        drag({layout::kGuideSwipeFrom, layout::kGuideSwipeTo});
        ASSERT_TRUE(waitForScreen("Tutorial page " + std::to_string(page) + " of 9"));
    }
    const QImage last = captureWhen("guide-last-page", [&](const QImage& screen) {
        return dotsShowPage(screen, 9) && findText(screen, QRect(598, 740, 74, 30), "Close", buttonText);
    });
    EXPECT_TRUE(dotsShowPage(last, 9)) << "the last dot is the dark one";
    EXPECT_TRUE(
        findText(last, QRect(100, 600, 568, 40), "Email a single page or entire notebook", guideText));
    EXPECT_TRUE(findText(last, QRect(598, 740, 74, 30), "Close", buttonText));
    tap(layout::kGuideClose);
    ASSERT_TRUE(waitForScreen("Tutorial closed"));

    tap(layout::kStoreButton);
    ASSERT_TRUE(waitForState({"screen=store", "overlay=none"})); // touches wait for the flip's end
    tap(layout::storeRow(1));
    ASSERT_TRUE(waitFor("Store papers listed: Graph Paper"));
    ASSERT_TRUE(waitForNoOverlay());
    const QImage papers = captureWhen("store-graph-paper", [](const QImage& screen) {
        return isPaper(screen.pixel(425, 220)) && isPaper(screen.pixel(641, 510)) &&
               isRed(screen.pixel(buttonFace(1)));
    });
    // Two columns of the pack's papers in portrait, wood between and beside them.
    for (const QPoint paper : {QPoint(425, 220), QPoint(641, 220), QPoint(425, 510), QPoint(641, 510)}) {
        EXPECT_TRUE(isPaper(papers.pixel(paper))) << paper.x() << "," << paper.y();
    }
    EXPECT_FALSE(isPaper(papers.pixel(533, 220))) << "the columns stand apart";
    EXPECT_TRUE(findText(papers, QRect(360, 340, 140, 24), "Engineering", platform::Font("Helvetica", 12)));
    EXPECT_TRUE(
        findText(papers, QRect(15, 205, 280, 40), "Graph Paper", platform::Font("Helvetica-Bold", 21)));
    EXPECT_TRUE(isRed(papers.pixel(buttonFace(1)))) << "GET, before the download";
    tap(layout::storeRowButton(1));
    ASSERT_TRUE(waitFor("item file path: graph-paper.zip"));
    ASSERT_TRUE(waitForScreen("Queue finished"));
    // The pack is flushed file by file before it counts as installed: on a
    // slow disk each of its files and folders waits its turn.
    const QImage installed = captureWhen(
        "store-installed", [](const QImage& screen) { return isGrey(screen.pixel(buttonFace(1))); },
        kWaitMs + 24 * slowSyncMs());
    EXPECT_TRUE(isGrey(installed.pixel(buttonFace(1)))) << "INSTALLED, greyed";
    EXPECT_TRUE(isRed(installed.pixel(buttonFace(0)))) << "the other packs stay to get";
    tap(layout::kStoreBack);
    ASSERT_TRUE(waitForLibrary());

    // The new notebook's paper strip, moved on to the ninth category, offers the pack's papers.
    tap(layout::kAddButton);
    ASSERT_TRUE(waitForScreenAll({"Panel: notebook", "Papers listed:"}));
    tap(layout::kPanelTitleField);
    ASSERT_TRUE(waitForScreen("Keyboard shown"));
    type("Graphs");
    for (int category = 1; category <= 8; ++category) {
        tap(layout::kPanelNextCategory);
        ASSERT_TRUE(waitForScreen("Papers listed:"));
    }
    ASSERT_NE(app().log().find("Papers listed: Graph Paper"), std::string::npos);
    capture("panel-graph-paper");
    tap(layout::kPanelCreate);
    ASSERT_TRUE(waitForPage("1/1"));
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
