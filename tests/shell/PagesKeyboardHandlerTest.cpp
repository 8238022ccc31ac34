/*
 * Checks that cursorCenterY picks a page center putting the cursor line at 307, kept between 197
 * and 524, and gives no center for the 264 keyboard.
 */
#include "shell/PagesKeyboardHandler.h"

#include <gtest/gtest.h>

using namespace scribora;
using platform::Rect;

namespace {

TEST(PagesKeyboardHandlerTest, KeepsTheCursorLineAboveTheKeyboardWithinLimits) {
    const Rect page{0, 44, 768, 960};
    struct Case {
        double keyboard;
        double cursorY;
        std::optional<double> center;
    };
    // H = 1004, K = 390: the cursor line goes to 307; L = 197, M = 524.
    for (const Case& c : {Case{327, 400, 524 - (400 - 307)}, Case{327, 1000, 197}, Case{327, 200, 524},
                          Case{264, 700, std::nullopt}}) {
        SCOPED_TRACE(c.cursorY);
        // For cursor 1000 the unclamped center is 524 - 693 = -169, held at 197; for 200 it is
        // 631, held at 524.
        EXPECT_EQ(PagesKeyboardHandler::cursorCenterY(c.keyboard, 1004, 1004, page, 524, c.cursorY),
                  c.center);
    }
}

} // namespace
