/*
 * Tests TarvelUtils' lookup and formatting helpers. Covered are two colour palettes and the clear
 * sizes, looked up in both directions, and aspect-fit sizing. Date texts are checked against a
 * fixed now. Also covered are pack-state button titles and sizes, and the GL blend function set
 * for each tool. A lookup that misses yields kNotFound or an empty result, not a neighbouring
 * entry.
 */
#include "model/TarvelUtils.h"

#include "platform/foundation/DateEnvironment.h"
#include "platform/foundation/NotFound.h"
#include "platform/gl/BlendFunction.h"
#include "platform/gl/GLContext.h"
#include "tests/support/TestEnvironment.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace scribora;
using platform::Color;
using platform::Date;
using platform::kNotFound;

namespace {

// Builds the date from a UTC wall-clock time, so the result does not depend on the machine's zone;
// utc(2012, 12, 13, 9, 5) is 09:05 UTC on that day.
Date utc(int y, int mo, int d, int h, int mi) {
    QDateTime dt(QDate(y, mo, d), QTime(h, mi), QTimeZone::utc());
    return Date::dateWithTimeIntervalSince1970(static_cast<double>(dt.toSecsSinceEpoch()));
}

// Converts 0-255 channels to the 0-1 range Color takes, fully opaque; rgb(255, 0, 0) becomes {1,
// 0, 0, 1}.
Color rgb(int r, int g, int b) {
    return {r / 255.0, g / 255.0, b / 255.0, 1};
}

} // namespace

TEST(TarvelUtilsTest, PalettesAndSizesLookUpBothWaysAndRefuseStrangers) {
    EXPECT_EQ(TarvelUtils::getIndexByColor(rgb(255, 0, 0)), 4);
    EXPECT_EQ(TarvelUtils::getPenIndexByColor(rgb(255, 0, 0)), 7);
    EXPECT_EQ(TarvelUtils::getIndexByColor(rgb(1, 2, 3)), kNotFound);
    // Alpha takes part in the match: opaque red is pen index 7, but half-transparent red matches
    // nothing.
    EXPECT_EQ(TarvelUtils::getPenIndexByColor(rgb(255, 0, 0).withAlpha(0.5)), kNotFound);
    EXPECT_EQ(*TarvelUtils::getColorByIndex(0), rgb(0, 144, 255));
    EXPECT_EQ(*TarvelUtils::getPenColorByIndex(9), rgb(255, 180, 0));
    // Outside a palette there is no colour rather than a read past its end.
    EXPECT_FALSE(TarvelUtils::getColorByIndex(6));
    EXPECT_FALSE(TarvelUtils::getColorByIndex(-1));
    EXPECT_FALSE(TarvelUtils::getPenColorByIndex(10));

    // Clear sizes run 16, 32, 64 for indexes 0 to 2. The reverse lookup maps 32 to 1, while a size
    // between entries, such as 20, gives kNotFound.
    EXPECT_EQ(TarvelUtils::getClearSizeByIndex(0), 16);
    EXPECT_EQ(TarvelUtils::getClearSizeByIndex(2), 64);
    EXPECT_EQ(TarvelUtils::getClearSizeByIndex(3), kNotFound);
    EXPECT_EQ(TarvelUtils::getClearIndexBySize(32), 1);
    EXPECT_EQ(TarvelUtils::getClearIndexBySize(20), kNotFound);
}

TEST(TarvelUtilsTest, AspectFitNeverEnlarges) {
    struct Case {
        platform::Size size, bounds, expected;
    };
    // Each expected size follows scale = min(bounds.width / width, bounds.height / height, 1). For
    // 1536x2048 into 768x960, min(0.5, 0.46875) gives 720x960. For 2000x500 the scale is 0.384,
    // giving 768x192. 400x300 would scale up, so it stays as it is.
    const Case cases[] = {
        {{1536, 2048}, {768, 960}, {720, 960}},
        {{400, 300}, {768, 960}, {400, 300}},
        {{2000, 500}, {768, 960}, {768, 192}},
        {{100, 2000}, {768, 960}, {48, 960}},
    };
    for (const auto& c : cases) {
        auto fitted = TarvelUtils::getSize(c.size, c.bounds);
        EXPECT_DOUBLE_EQ(fitted.width, c.expected.width);
        EXPECT_DOUBLE_EQ(fitted.height, c.expected.height);
    }
}

TEST(TarvelUtilsTest, LibraryDateTextsAndShareStamp) {
    testing_support::TestEnvironment env;
    struct Case {
        Date now, date;
        const char* expected;
    };
    // Each case sets its own now. The third has a now of December 1, so November 30 falls in
    // another month and expects a full date instead of "Yesterday".
    const Case cases[] = {
        {utc(2012, 12, 13, 15, 0), utc(2012, 12, 13, 9, 5), "Today, 9:05\u202fAM"},
        {utc(2012, 12, 2, 15, 0), utc(2012, 12, 1, 9, 5), "Yesterday, 9:05\u202fAM"},
        // The last day of the previous month is not "yesterday".
        {utc(2012, 12, 1, 15, 0), utc(2012, 11, 30, 9, 5), nullptr},
    };
    for (const auto& c : cases) {
        double now = c.now.timeIntervalSince1970();
        // The provider captures the case's time, so getActualDateStringFromDate measures "today"
        // from it instead of the real clock.
        platform::DateEnvironment::setNowProvider([now] { return now; });
        std::string text = TarvelUtils::getActualDateStringFromDate(c.date);
        if (c.expected) {
            // Qt may use a narrow no-break space before AM/PM; accept either.
            std::string plain = c.expected;
            // U+202F takes three bytes in UTF-8, so replacing 3 bytes at its position swaps
            // exactly that character for one plain space.
            auto pos = plain.find("\u202f");
            plain.replace(pos, 3, " ");
            EXPECT_TRUE(text == c.expected || text == plain) << text;
        } else {
            // rfind at position 0 checks that the text starts with the date. The test only
            // requires that 9:05 appears somewhere, leaving the time's format open.
            EXPECT_EQ(text.rfind("Nov 30, 2012", 0), 0u) << text;
            EXPECT_NE(text.find("9:05"), std::string::npos) << text;
        }
    }
    // The share stamp has no leading zero on the hour and a dash in place of the colon: 9:05
    // becomes 9-05 and 21:45 becomes 21-45.
    EXPECT_EQ(TarvelUtils::getFormatedDateStringForSharingFromDate(utc(2012, 12, 13, 9, 5)),
              "2012-12-13 - 9-05");
    EXPECT_EQ(TarvelUtils::getFormatedDateStringForSharingFromDate(utc(2012, 12, 13, 21, 45)),
              "2012-12-13 - 21-45");
}

TEST(TarvelUtilsTest, PackStateButtons) {
    EXPECT_EQ(TarvelUtils::getTitleForButtonWithInAppState(2), "DOWNLOADING");
    EXPECT_EQ(TarvelUtils::getTitleForButtonWithInAppState(3), "INSTALLED");
    // The width depends on the state: 74 for state 0, 110 for 2 and 98 for 3, always 30 high.
    EXPECT_EQ(TarvelUtils::getSizeForButtonWithInAppState(0), (platform::Size{74, 30}));
    EXPECT_EQ(TarvelUtils::getSizeForButtonWithInAppState(2), (platform::Size{110, 30}));
    EXPECT_EQ(TarvelUtils::getSizeForButtonWithInAppState(3), (platform::Size{98, 30}));
}

TEST(TarvelUtilsTest, BlendFactorsPerToolAndOthersLeaveThemAlone) {
    // Setting and reading the blend function needs a current GL context, held for the rest of the
    // test.
    auto context = platform::GLContext::create();
    ASSERT_TRUE(context);
    platform::ScopedCurrentContext current(*context);
    using platform::BlendFactor;
    using platform::BlendFunction;
    struct Case {
        int tool;
        BlendFunction expected;
    };
    const Case cases[] = {
        {1, {BlendFactor::one, BlendFactor::oneMinusSourceAlpha}},
        {2, {BlendFactor::one, BlendFactor::oneMinusSourceAlpha}},
        {3, {BlendFactor::sourceColor, BlendFactor::one}},
        {4, {BlendFactor::zero, BlendFactor::oneMinusSourceAlpha}},
    };
    for (const auto& c : cases) {
        // Each case starts from a blend function no tool sets, so a tool that changed nothing
        // would fail the comparison.
        BlendFunction{BlendFactor::destinationAlpha, BlendFactor::zero}.apply();
        TarvelUtils::setBlendModeForToolType(c.tool);
        EXPECT_EQ(BlendFunction::current(), c.expected) << c.tool;
    }
    // Tools 5 to 7 must leave whatever blend function was current before the call.
    for (int tool : {5, 6, 7}) {
        BlendFunction before{BlendFactor::destinationAlpha, BlendFactor::zero};
        before.apply();
        TarvelUtils::setBlendModeForToolType(tool);
        EXPECT_EQ(BlendFunction::current(), before) << tool;
    }
}
