// Shared page images are JPEGs of the highest quality: told by the
// quantisation tables written in the file, not by how the picture looks.
#include "sharing/ProcessingManager.h"
#include "tests/sharing/RendererTestSupport.h"

#include <cstdint>
#include <vector>

namespace sharing_test {
namespace {

// Every value of every quantisation table (DQT segments) before the scan.
std::vector<int> quantisationValues(const std::vector<std::uint8_t>& jpeg) {
    std::vector<int> values;
    std::size_t at = 2; // past SOI
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xff) {
        const std::uint8_t marker = jpeg[at + 1];
        const std::size_t length = std::size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
        if (marker == 0xda || at + 2 + length > jpeg.size()) {
            break; // the scan starts: no tables after it
        }
        if (marker == 0xdb) {
            for (std::size_t p = at + 4; p < at + 2 + length;) {
                const bool sixteenBit = (jpeg[p] >> 4) != 0;
                ++p;
                for (int i = 0; i < 64 && p < at + 2 + length; ++i) {
                    values.push_back(sixteenBit ? (jpeg[p] << 8 | jpeg[p + 1]) : jpeg[p]);
                    p += sixteenBit ? 2 : 1;
                }
            }
        }
        at += 2 + length;
    }
    return values;
}

TEST_F(RendererTest, SharedPagesAreJpegsOfTheHighestQuality) {
    makeNotebook(1, true);
    renderer->prepareNoteForSharing(note);
    finishRun();
    ASSERT_EQ(recorder->items.size(), 1u);
    ASSERT_EQ(recorder->items.front()->filesToShare().size(), 1u);
    const auto jpeg = fileBytes(recorder->items.front()->filesToShare().front());
    ASSERT_GE(jpeg.size(), 2u);
    ASSERT_EQ(jpeg[0], 0xff);
    ASSERT_EQ(jpeg[1], 0xd8);
    const std::vector<int> values = quantisationValues(jpeg);
    // A luminance and a chrominance table, every step 1: quality 100 (1.0).
    ASSERT_EQ(values.size(), 128u);
    for (int value : values) {
        EXPECT_EQ(value, 1);
    }
}

} // namespace
} // namespace sharing_test
