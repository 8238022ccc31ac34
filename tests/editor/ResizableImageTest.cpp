/*
 * Checks resizableImageWithInsets across system versions: 5.0 and 6.1 keep the given insets,
 * fractions included, while 4.3 keeps only whole top and left caps.
 */
#include "editor/ResizableImage.h"

#include "platform/ui/Device.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace scribora;
using namespace platform;

TEST(ResizableImageTest, OlderSystemsUseLeftAndTopCapsOnly) {
    testing_support::TestEnvironment env;
    Image image(QImage(40, 30, QImage::Format_ARGB32_Premultiplied));
    const EdgeInsets insets{10.7, 12.4, 6, 5};
    struct Case {
        const char* version;
        EdgeInsets expected;
    };
    // For 4.3 on a 40 × 30 image, caps 10.7 and 12.4 drop to 10 and 12, and bottom and right
    // become 30 − 10 − 1 = 19 and 40 − 12 − 1 = 27.
    const Case cases[] = {
        {"5.0", insets},
        {"6.1", insets},
        {"4.3", EdgeInsets{10, 12, 30 - 10 - 1, 40 - 12 - 1}},
    };
    auto& device = Device::currentDevice();
    const std::string before = device.systemVersion();
    for (const auto& c : cases) {
        device.setSystemVersion(c.version);
        EXPECT_EQ(resizableImageWithInsets(image, insets).capInsets(), c.expected) << c.version;
    }
    device.setSystemVersion(before);
}
