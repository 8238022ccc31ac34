// First start and quitting: what the user sees first, and that quitting
// keeps the drawing of the open notebook.

#include "model/Note.h"
#include "model/Page.h"
#include "tests/e2e/JourneyTest.h"
#include "tests/e2e/Layout.h"
#include "tests/e2e/NotebookFiles.h"
#include "tests/e2e/ScreenPixels.h"

#include <QColor>
#include <QImage>
#include <algorithm>
#include <csignal>

namespace e2e {
namespace {

QColor meanColour(const QImage& image, const QRect& area) {
    double r = 0, g = 0, b = 0;
    const QRect clipped = area & image.rect();
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            r += qRed(p), g += qGreen(p), b += qBlue(p);
        }
    }
    const double n = std::max<qsizetype>(1, qsizetype(clipped.width()) * clipped.height());
    return QColor(int(r / n), int(g / n), int(b / n));
}

// Pixels as dark as ink (the pen's navy on a light paper) near any of `points`.
int darkPointsOnScreen(const QImage& screen, const std::vector<QPoint>& points) {
    int dark = 0;
    for (const QPoint& p : points) {
        bool found = false;
        for (int dy = -2; dy <= 2 && !found; ++dy) {
            for (int dx = -2; dx <= 2 && !found; ++dx) {
                const QPoint q = p + QPoint(dx, dy);
                found = screen.rect().contains(q) && qGray(screen.pixel(q)) < 110;
            }
        }
        dark += found;
    }
    return dark;
}

using StartAndQuitJourney = JourneyTest;

TEST_F(StartAndQuitJourney, FirstStartShowsTheSplashThenIdeasOnItsPaper) {
    ASSERT_NO_FATAL_FAILURE(launch());
    const std::string log = app().log();
    ASSERT_LT(log.find("Screen: splash"), log.find("Screen: library (1 notebooks)"));

    const QRect cellPaper(layout::kFirstCellPaperTopLeft, layout::kFirstCellPaperBottomRight);
    const QImage screen = captureWhen(
        "library", [&](const QImage& shown) { return meanColour(shown, cellPaper).lightness() > 150; });
    ASSERT_FALSE(screen.isNull());
    const auto notes = notebooksOnDisk();
    const auto ideas = notebookTitled(notes, "Ideas");
    ASSERT_TRUE(ideas);
    const auto paperPath = ideas->backgroundThumbFilePath();
    ASSERT_TRUE(paperPath);
    const QImage paper(QString::fromStdString(*paperPath));
    ASSERT_FALSE(paper.isNull()) << *paperPath;

    // The cell's sheet shows the notebook's paper (not the black of an empty frame).
    const QColor shown = meanColour(screen, cellPaper);
    const QColor expected = meanColour(paper.convertToFormat(QImage::Format_RGB32), paper.rect());
    EXPECT_GT(shown.lightness(), 150) << shown.name().toStdString();
    EXPECT_NEAR(shown.red(), expected.red(), 40);
    EXPECT_NEAR(shown.green(), expected.green(), 40);
    EXPECT_NEAR(shown.blue(), expected.blue(), 40);
}

TEST_F(StartAndQuitJourney, AStopSignalKeepsTheStrokeOfTheOpenNotebook) {
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(openNotebook(0));
    // Two fingers never ink: both down at once, a second one coming to a
    // finger at rest or to a stroke under way, and a pinch that the page
    // takes and gives back at full size.
    const QPoint bothAtOnce(300, 500), lateSecond(150, 650), joinedFrom(400, 650), joinedTo(550, 680),
        pinched(300, 800);
    twoFingerTap(bothAtOnce + layout::kPageOrigin);
    dragJoinedByTwoFingerTap({lateSecond + layout::kPageOrigin});
    dragJoinedByTwoFingerTap({joinedFrom + layout::kPageOrigin,
                              (joinedFrom + joinedTo) / 2 + layout::kPageOrigin,
                              joinedTo + layout::kPageOrigin});
    pinch(pinched + layout::kPageOrigin, -2);
    ASSERT_TRUE(waitForScreen("Page back at full size"));
    const QPoint from(150, 200), to(450, 300);
    ASSERT_NO_FATAL_FAILURE(drawStroke(from, to));
    // The drag goes through (300, 270); the ink reaches where it ended.
    const std::vector<QPoint> onStroke{from, QPoint(225, 235), QPoint(375, 285), to};
    std::vector<QPoint> onScreen;
    for (const QPoint& p : onStroke) {
        onScreen.push_back(p + layout::kPageOrigin);
    }
    // Once the stroke is on the screen, so is whatever the fingers drew before it.
    const QImage fingers = captureWhen(
        "two-fingers", [&](const QImage& screen) { return darkPointsOnScreen(screen, onScreen) == 4; });
    ASSERT_EQ(darkPointsOnScreen(fingers, onScreen), 4);
    EXPECT_EQ(darkPixels(fingers, QRect(QPoint(0, 420) + layout::kPageOrigin, QSize(768, 460))), 0)
        << "ink where only two fingers touched";
    // Out of sight and back: the catalogue is stored, the open notebook is not.
    const auto stores = [&] {
        const auto lines = app().lines();
        return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("Stored notebook") != std::string::npos;
        });
    };
    const auto storesBefore = stores();
    ASSERT_TRUE(hideWindow());
    ASSERT_TRUE(waitForAll({"Application: background", "Store InApps to disk: Success"}));
    ASSERT_TRUE(showWindow());
    ASSERT_TRUE(waitFor("Application: foreground"));
    EXPECT_EQ(stores(), storesBefore);
    // Quitting with the notebook still open and nothing saved yet.
    ASSERT_NO_FATAL_FAILURE(quit(SIGTERM));

    const auto ideas = notebookTitled(notebooksOnDisk(), "Ideas");
    ASSERT_TRUE(ideas);
    ASSERT_EQ(ideas->pages().size(), 1u);
    EXPECT_EQ(inkedPoints(*ideas->pages().front(), onStroke), 4);
    EXPECT_EQ(inkedPoints(*ideas->pages().front(), {QPoint(600, 800)}), 0);
    // Where each finger of the two-finger touches came down.
    const QPoint pair(20, 0), pinchPair(50, 0);
    EXPECT_EQ(inkedPoints(*ideas->pages().front(),
                          {bothAtOnce - pair, bothAtOnce, bothAtOnce + pair, lateSecond - pair, lateSecond,
                           lateSecond + pair, joinedFrom, (joinedFrom + joinedTo) / 2, joinedTo - pair,
                           joinedTo, joinedTo + pair, pinched - pinchPair, pinched + pinchPair}),
              0);

    // Started again, the page shows it.
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(openNotebook(0));
    const QImage screen = captureWhen(
        "reopened", [&](const QImage& shown) { return darkPointsOnScreen(shown, onScreen) == 4; });
    EXPECT_EQ(darkPointsOnScreen(screen, onScreen), 4);
    ASSERT_NO_FATAL_FAILURE(quit(SIGTERM));
}

} // namespace
} // namespace e2e
