/*
 * Checks the share file names: page and note names built from an index or a title plus the share
 * stamp, and a stamp with minute resolution taken from the test clock. It also checks that titles
 * are cleaned into safe file names and that long titles are cut to a byte limit without splitting
 * a character.
 */
#include "sharing/SharingFileNames.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using scribora::SharingFileNames;

TEST(SharingFileNamesTest, NamesCarryTheIndexOrTitleAndTheStamp) {
    const std::string stamp = "2012-12-13 - 9-05";
    EXPECT_EQ(SharingFileNames::pageImageName(0, stamp), "Page 0 2012-12-13 - 9-05.jpg");
    EXPECT_EQ(SharingFileNames::pagePdfName(12, stamp), "Page 12 2012-12-13 - 9-05.pdf");
    EXPECT_EQ(SharingFileNames::pageFileName(0), "Page 0.jpg");
    EXPECT_EQ(SharingFileNames::noteArchiveName(std::string("Ideas"), stamp), "Ideas 2012-12-13 - 9-05.zip");
    EXPECT_EQ(SharingFileNames::notePdfName(std::string("Ideas"), stamp), "Ideas 2012-12-13 - 9-05.pdf");
}

TEST(SharingFileNamesTest, TheStampHasMinutesSoSharesInOneMinuteShareANames) {
    testing_support::TestEnvironment env; // 14 December 2026 09:00:00 UTC
    const auto first = SharingFileNames::shareStamp();
    EXPECT_EQ(first, "2026-12-14 - 9-00");
    // After 59 more seconds the stamp is unchanged because it has no seconds field. One more
    // second moves it to the next minute.
    env.advance(59);
    EXPECT_EQ(SharingFileNames::shareStamp(), first);
    env.advance(1);
    EXPECT_EQ(SharingFileNames::shareStamp(), "2026-12-14 - 9-01");
}

TEST(SharingFileNamesTest, TitlesAreMadeSafeToNameAFile) {
    const struct {
        std::optional<std::string> title;
        std::string safe;
    } cases[] = {
        {"Trip notes", "Trip notes"},
        {"../../etc/passwd", "..-..-etc-passwd"},
        {"a\\b:c*d?e\"f<g>h|i", "a-b-c-d-e-f-g-h-i"},
        {std::string("tab\there\nnul\0end", 16), "tab-here-nul-end"},
        {"Заметки ✎", "Заметки ✎"},
        {"", "Notebook"},
        {".", "Notebook"},
        {"..", "Notebook"},
        {std::nullopt, "Notebook"},
        {"/", "-"},
    };
    // Each case expects path separators, reserved punctuation and control characters, including
    // the embedded NUL that the explicit length keeps, to become dashes. Non-ASCII letters pass
    // through unchanged. Empty, dot-only and absent titles fall back to the default name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.value_or("(none)"));
        EXPECT_EQ(SharingFileNames::safeTitle(c.title), c.safe);
    }
}

TEST(SharingFileNamesTest, ALongTitleIsCutAtACharacterBoundary) {
    std::string title;
    // 150 two-byte characters make 300 bytes. The first check shows that this is cut to exactly
    // the limit, so the limit falls on a character boundary.
    for (int i = 0; i < 150; ++i) {
        title += "é"; // two bytes each
    }
    const auto safe = SharingFileNames::safeTitle(title);
    EXPECT_EQ(safe.size(), SharingFileNames::kMaximumTitleBytes);
    EXPECT_EQ(safe, title.substr(0, SharingFileNames::kMaximumTitleBytes));
    // With a one-byte x in front, every character boundary falls at an odd byte count. An even
    // limit would then land mid-character, so the cut backs off by one byte.
    const std::string odd = "x" + title;
    const auto cut = SharingFileNames::safeTitle(odd);
    EXPECT_EQ(cut.size(), SharingFileNames::kMaximumTitleBytes - 1) << "no half character at the end";
    // The longest names still fit a file name.
    EXPECT_LE(SharingFileNames::noteArchiveName(title, "2026-12-14 - 19-59").size(), 255u);
}

} // namespace
