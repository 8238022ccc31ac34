// Writing quickly on a slow disk: 16 short strokes at a hand's pace (about
// four a second) on the first notebook's page, while every background sync
// waits 400 ms or 1 s. Each stroke is taken: each ends in the log and each
// leaves ink on the screen.

#include "tests/e2e/JourneyTest.h"
#include "tests/e2e/Layout.h"
#include "tests/e2e/ScreenPixels.h"

#include <cstdlib>
#include <string>

namespace e2e {
namespace {

constexpr int kStrokes = 16;
// Each stroke a short hook, 60 points wide and 15 deep, in 8 moves 15 ms
// apart; with the pause between strokes, one begins about every quarter second.
constexpr int kStepsPerLeg = 4;
constexpr double kPauseSeconds = 0.13;

// The first point of stroke `i`, page coordinates: four rows of four, apart.
QPoint strokeStart(int i) {
    return {100 + 160 * (i % 4), 150 + 180 * (i / 4)};
}
QPoint strokeMiddle(int i) {
    return strokeStart(i) + QPoint(30, 15);
}

struct QuickWritingJourney : JourneyTest, ::testing::WithParamInterface<int> {};

TEST_P(QuickWritingJourney, SixteenQuickStrokesAreEachTaken) {
    if (std::getenv("SCRIBORA_SLOW_SYNC_MS")) {
        GTEST_SKIP() << "runs on slow disks of its own, in the set that asks for none";
    }
    setAppEnvironment("SCRIBORA_SLOW_SYNC_MS", std::to_string(GetParam()));
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(openNotebook(0));
    // At the hook's lowest point, and a little above it: the smoothing cuts
    // the corner, more so when two of its moves come as one.
    const auto inkAtMiddle = [](const QImage& screen, int i) {
        const QPoint middle = strokeMiddle(i) + layout::kPageOrigin;
        return darkPixels(screen, QRect(middle - QPoint(2, 8), QSize(5, 11))) > 0;
    };
    const QImage blank = capture("blank");
    for (int i = 0; i < kStrokes; ++i) {
        ASSERT_FALSE(inkAtMiddle(blank, i)) << "the page has ink where stroke " << i + 1 << " goes";
    }
    std::vector<std::vector<QPoint>> strokes;
    for (int i = 0; i < kStrokes; ++i) {
        const QPoint from = strokeStart(i) + layout::kPageOrigin;
        strokes.push_back({from, from + QPoint(30, 15), from + QPoint(60, 0)});
    }
    drags(strokes, kStepsPerLeg, kPauseSeconds);
    const bool allEnded = waitForAll(std::vector<std::string>(kStrokes, "Stroke ended"));
    int ended = 0; // this run drew nothing else
    for (const auto& line : app().lines()) {
        ended += line.find("Stroke ended") != std::string::npos;
    }
    EXPECT_TRUE(allEnded) << ended << " of " << kStrokes << " strokes taken";
    const QImage written = capture("written");
    for (int i = 0; i < kStrokes; ++i) {
        EXPECT_TRUE(inkAtMiddle(written, i)) << "no ink of stroke " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(OnASlowDisk, QuickWritingJourney, ::testing::Values(400, 1000),
                         [](const auto& info) { return "SyncsOf" + std::to_string(info.param) + "ms"; });

} // namespace
} // namespace e2e
