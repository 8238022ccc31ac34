/*
 * Checks repairedUtf8 and isValidUtf8 together over a table of byte strings. Each ill-formed
 * stretch becomes one replacement mark per maximal subpart, so overlong, surrogate and
 * out-of-range sequences give one mark per byte, while a sequence cut short gives a single mark. A
 * string is valid exactly when repair leaves it unchanged, and every repaired string is valid.
 */
#include "platform/foundation/Utf8.h"

#include <gtest/gtest.h>

using platform::isValidUtf8;
using platform::repairedUtf8;

namespace {

// The replacement mark as its three UTF-8 bytes.
const std::string kFFFD = "\xEF\xBF\xBD";

struct RepairCase {
    const char* name;
    std::string input;
    std::string expected;
};

} // namespace

TEST(Utf8Test, IllFormedSequencesAreReplacedOneMarkPerMaximalSubpart) {
    const RepairCase cases[] = {
        {"ascii", "plain text", "plain text"},
        {"two, three and four bytes", "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x98\x80",
         "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"stray byte",
         "a\xFF"
         "b",
         "a" + kFFFD + "b"},
        {"lone continuation bytes", "\xAC\x9A\x87\x8B", kFFFD + kFFFD + kFFFD + kFFFD},
        {"truncated at the end", "a\xE2\x82", "a" + kFFFD},
        {"truncated before ascii",
         "\xF0\x9F\x98"
         "x",
         kFFFD + "x"},
        {"overlong slash", "\xC0\xAF", kFFFD + kFFFD},
        {"overlong three bytes", "\xE0\x80\xAF", kFFFD + kFFFD + kFFFD},
        {"surrogate", "\xED\xA0\x80", kFFFD + kFFFD + kFFFD},
        {"past U+10FFFF", "\xF4\x90\x80\x80", kFFFD + kFFFD + kFFFD + kFFFD},
        {"last code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        {"lead then lead", "\xC3\xC3\xBC", kFFFD + "\xC3\xBC"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(repairedUtf8(c.input), c.expected) << c.name;
        // Validity is checked against whether the case expects repair to change anything.
        EXPECT_EQ(isValidUtf8(c.input), c.input == c.expected) << c.name;
        EXPECT_TRUE(isValidUtf8(repairedUtf8(c.input))) << c.name;
    }
}
