/*
 * Tests how FilesUtils builds and reads the paper catalogue. On the first start the bundled packs
 * are unpacked into fifteen category folders; a later start, or an existing paper folder, leaves
 * things as they are. Listings read one sorted list of numbered category folders, keep papers
 * apart from "_thumb" files, and drop "@2x" variants and Finder or archiver leftovers, judging
 * only the entries' own names. Downloaded archives go in whole and are then deleted. They are
 * refused, with nothing installed and a logged reason, for unsafe or absolute paths, damage, or
 * entry size, total size and entry counts above the limits in the shared Settings.
 */
#include "model/FilesUtils.h"
#include "platform/foundation/NotFound.h"
#include "platform/foundation/Settings.h"
#include "platform/graphics/Image.h"
#include "tests/model/PaperPacksTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;
using packs_test::fileNames;
using packs_test::PacksTest;
using packs_test::readText;
using scribora::FilesUtils;

namespace {

// Category titles in index order. The folder for index i is the zero-padded number i + 1, an
// underscore and the title, so index 7 is "08_Ruled Paper".
const std::vector<std::string> kAllTitles = {
    "Basic",         "Education",    "Lifestyle",   "Business",    "Sports",
    "Games",         "Music",        "Ruled Paper", "Graph Paper", "Photo Frames",
    "Business Plus", "Sports Coach", "Paper Games", "Music Pro",   "Music Extra",
};
// Only the first seven categories ship with papers; all fifteen have thumbnails.
constexpr int kBundledFullPacks = 7;

bool anyContains(const std::vector<std::string>& paths, const char* part) {
    return std::any_of(paths.begin(), paths.end(),
                       [part](const std::string& path) { return path.find(part) != std::string::npos; });
}

class PaperPacksTest : public PacksTest {
protected:
    // The contents default to "x" because most checks only need the file to exist.
    void touch(const std::string& path, const std::string& contents = "x") {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << contents;
    }
};

TEST_F(PaperPacksTest, FirstStartUnpacksTheBundledPacksIntoFifteenCategories) {
    FilesUtils::createAllSubcategoriesForInApp();

    EXPECT_EQ(FilesUtils::getCategories(), kAllTitles);
    // Lookup is exact: a different case, a prefix of a title or the empty title all give
    // kNotFound.
    for (const auto& [title, index] :
         std::vector<std::pair<std::string, int>>{{"Basic", 0},
                                                  {"Ruled Paper", 7},
                                                  {"Music Extra", 14},
                                                  {"ruled paper", platform::kNotFound},
                                                  {"Ruled", platform::kNotFound},
                                                  {"", platform::kNotFound}}) {
        EXPECT_EQ(FilesUtils::getCategoryIndexByTitle(title), index) << title;
    }

    for (int index = 0; index < static_cast<int>(kAllTitles.size()); ++index) {
        SCOPED_TRACE(kAllTitles[index]);
        const auto papers = FilesUtils::getFilesListInCategory(index);
        const auto thumbs = FilesUtils::getThumbsFilesListInCategory(index);
        EXPECT_FALSE(anyContains(papers, "_thumb"));
        EXPECT_FALSE(anyContains(papers, "@2x"));
        EXPECT_FALSE(anyContains(thumbs, "@2x"));
        // Every entry in the thumbnail list must carry "_thumb", so the count of matches equals
        // its size.
        EXPECT_EQ(std::count_if(thumbs.begin(), thumbs.end(),
                                [](const std::string& p) { return p.find("_thumb") != std::string::npos; }),
                  static_cast<long>(thumbs.size()));
        EXPECT_GE(thumbs.size(), 3u) << "several papers a category";
        if (index < kBundledFullPacks) {
            // Each paper has its thumbnail beside it: "01_Lined.png", "01_Lined_thumb.png".
            ASSERT_EQ(papers.size(), thumbs.size());
            for (std::size_t i = 0; i < papers.size(); ++i) {
                const fs::path paper(papers[i]);
                EXPECT_EQ(fs::path(thumbs[i]).filename().string(), paper.stem().string() + "_thumb.png");
                // The zero padding applies up to index 8; here index 6 gives "0" + "7" + "_" +
                // "Music", that is "07_Music".
                EXPECT_EQ(paper.parent_path().filename().string(),
                          (index < 9 ? "0" : "") + std::to_string(index + 1) + "_" + kAllTitles[index]);
            }
        } else {
            EXPECT_TRUE(papers.empty()) << "downloadable packs bring their papers later";
        }
    }

    // Papers are drawn for a 768 × 960 page, thumbnails at a quarter of it.
    const auto paper = platform::Image::fromFile(FilesUtils::getFilesListInCategory(0).at(0));
    EXPECT_EQ(paper.pixelWidth(), 768);
    EXPECT_EQ(paper.pixelHeight(), 960);
    // At scale 1.0, thumbnails measure 192 × 240 points, a quarter of 768 × 960 on each side.
    const auto thumbs = FilesUtils::getThumbsItemsInCategory(0, 1.0);
    ASSERT_EQ(thumbs.size(), FilesUtils::getThumbsFilesListInCategory(0).size());
    EXPECT_EQ(thumbs[0].size(), (platform::Size{192, 240}));
    EXPECT_EQ(thumbs[0].pixelWidth(), 192);

    // Only the paper folder is left; no staging folder.
    EXPECT_FALSE(fs::exists(library() + "/.InApp-unpacking"));
}

TEST_F(PaperPacksTest, ThumbnailsLoadSharpOnAScaleTwoScreen) {
    FilesUtils::createAllSubcategoriesForInApp();
    const auto thumbs = FilesUtils::getThumbsItemsInCategory(1, 2.0);
    ASSERT_FALSE(thumbs.empty());
    EXPECT_EQ(thumbs[0].scale(), 2.0);
    EXPECT_EQ(thumbs[0].size(), (platform::Size{192, 240}));
    // Same size in points as at scale 1, but the pixel width doubles: 192 × 2 = 384.
    EXPECT_EQ(thumbs[0].pixelWidth(), 384);
}

TEST_F(PaperPacksTest, SecondStartUnpacksNothingEvenIntoAnEmptyPaperFolder) {
    // An existing paper folder, even an empty one, marks the bundle as already unpacked, so
    // nothing is added and every listing comes back empty.
    fs::create_directory(paperFolder());
    FilesUtils::createAllSubcategoriesForInApp();
    EXPECT_TRUE(zip_test::listTree(paperFolder()).empty());
    EXPECT_TRUE(FilesUtils::getCategories().empty());
    EXPECT_TRUE(FilesUtils::getFilesListInCategory(0).empty());
    EXPECT_EQ(FilesUtils::getCategoryIndexByTitle("Basic"), platform::kNotFound);
}

TEST_F(PaperPacksTest, AnInterruptedFirstStartIsCompletedNextTime) {
    // What an interrupted first start leaves: a half-filled staging folder, no paper folder.
    touch(library() + "/.InApp-unpacking/01_Basic/01_Half.png", "half");
    // Listings before the first start must not make an empty paper folder.
    EXPECT_TRUE(FilesUtils::getCategories().empty());
    EXPECT_FALSE(fs::exists(paperFolder()));

    FilesUtils::createAllSubcategoriesForInApp();
    EXPECT_EQ(FilesUtils::getCategories(), kAllTitles);
    // The half-filled staging folder is discarded rather than completed, so its file never reaches
    // the paper folder.
    EXPECT_FALSE(fs::exists(paperFolder() + "/01_Basic/01_Half.png"));
    EXPECT_FALSE(fs::exists(library() + "/.InApp-unpacking"));
}

TEST_F(PaperPacksTest, ListingsUseOneSortedListOfCategoryFolders) {
    const std::string a = paperFolder() + "/01_Alpha";
    touch(paperFolder() + "/02_Beta/01_Only.png");
    touch(a + "/02_Second.png");
    touch(a + "/01_First.png");
    touch(a + "/01_First@2x.png");
    // The contents are not an image, yet the file is still listed: listings go by file names only.
    touch(a + "/01_First_thumb.png", "not an image");
    touch(a + "/01_First_thumb@2x.png");
    touch(a + "/02_Second_thumb.png");
    touch(a + "/.DS_Store");
    fs::create_directories(a + "/Nested");
    // An entry whose kind cannot be read (a link to itself) is no paper and stops nothing.
    fs::create_symlink("03_Loop.png", a + "/03_Loop.png");
    // Not categories: a plain file that sorts first, Finder and archiver leftovers.
    touch(paperFolder() + "/00_notes.txt");
    touch(paperFolder() + "/.DS_Store");
    touch(paperFolder() + "/__MACOSX/01_Alpha/._01_First.png");

    // "00_notes.txt" sorts first but is a file, so "Alpha" still has index 0 and "Beta" index 1.
    EXPECT_EQ(FilesUtils::getCategories(), (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(FilesUtils::getCategoryIndexByTitle("Beta"), 1);
    EXPECT_EQ(fileNames(FilesUtils::getFilesListInCategory(0)),
              (std::vector<std::string>{"01_First.png", "02_Second.png"}));
    EXPECT_EQ(fileNames(FilesUtils::getThumbsFilesListInCategory(0)),
              (std::vector<std::string>{"01_First_thumb.png", "02_Second_thumb.png"}));
    EXPECT_EQ(fileNames(FilesUtils::getFilesListInCategory(1)), (std::vector<std::string>{"01_Only.png"}));
    // Listings return full paths under the category folder, not bare names.
    EXPECT_EQ(FilesUtils::getFilesListInCategory(0).front(), a + "/01_First.png");
    // -1, the category count (2) and kNotFound are all out of range, and each gives three empty
    // listings.
    for (int index : {-1, 2, platform::kNotFound}) {
        EXPECT_TRUE(FilesUtils::getFilesListInCategory(index).empty()) << index;
        EXPECT_TRUE(FilesUtils::getThumbsFilesListInCategory(index).empty()) << index;
        EXPECT_TRUE(FilesUtils::getThumbsItemsInCategory(index, 1.0).empty()) << index;
    }
}

TEST_F(PaperPacksTest, ListingsJudgeEntriesByTheirOwnNamesNotByTheFoldersAbove) {
    // A home folder may be called anything; only the names in the paper
    // folder say what an entry is.
    testing_support::TemporaryFolder parent;
    for (const char* marker : {"_thumbs", "@2x", "__MACOSX", ".DS_Store"}) {
        SCOPED_TRACE(marker);
        // Putting each marker into the home folder's name means that a check made on the full path
        // instead of the entry's own name would drop every entry.
        platform::Folders::setHome(parent.path() + "/notes" + marker);
        platform::Folders::createAll();
        const std::string a = paperFolder() + "/01_Alpha";
        touch(a + "/01_First.png");
        touch(a + "/01_First@2x.png");
        touch(a + "/01_First_thumb.png");

        EXPECT_EQ(FilesUtils::getCategories(), std::vector<std::string>{"Alpha"});
        EXPECT_EQ(fileNames(FilesUtils::getFilesListInCategory(0)), std::vector<std::string>{"01_First.png"});
        EXPECT_EQ(fileNames(FilesUtils::getThumbsFilesListInCategory(0)),
                  std::vector<std::string>{"01_First_thumb.png"});
    }
}

TEST_F(PaperPacksTest, ThumbnailsThatCannotBeLoadedAreLeftOut) {
    const std::string folder = paperFolder() + "/01_Alpha";
    fs::create_directories(folder);
    QImage pixels(192, 240, QImage::Format_ARGB32);
    pixels.fill(Qt::white);
    const auto png = platform::Image(pixels).pngData();
    std::ofstream(folder + "/01_Good_thumb.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    touch(folder + "/02_Damaged_thumb.png", "not a png");

    // Listing by name counts both files; loading the images drops the one that cannot be decoded.
    EXPECT_EQ(FilesUtils::getThumbsFilesListInCategory(0).size(), 2u);
    const auto images = FilesUtils::getThumbsItemsInCategory(0, 1.0);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].size(), (platform::Size{192, 240}));
}

TEST_F(PaperPacksTest, ADownloadedArchiveIsUnpackedWithoutLeftoversAndDeleted) {
    const std::string archive = FilesUtils::getCachesFolder() + "/pack.zip";
    // The explicit folder entry and the "@2x" variant are kept; ".DS_Store" and the "__MACOSX"
    // fork are dropped.
    zip_test::craftArchive(archive, {{"08_Ruled Paper/", ""},
                                     {"08_Ruled Paper/01_Wide.png", "wide"},
                                     {"08_Ruled Paper/01_Wide@2x.png", "wide2x"},
                                     {"08_Ruled Paper/.DS_Store", "finder"},
                                     {"__MACOSX/08_Ruled Paper/._01_Wide.png", "fork"}});

    EXPECT_TRUE(FilesUtils::unzipInAppArchive(archive));
    EXPECT_FALSE(fs::exists(archive));
    EXPECT_EQ(zip_test::listTree(paperFolder()),
              (std::vector<std::string>{"08_Ruled Paper", "08_Ruled Paper/01_Wide.png",
                                        "08_Ruled Paper/01_Wide@2x.png"}));
    EXPECT_EQ(readText(paperFolder() + "/08_Ruled Paper/01_Wide.png"), "wide");
}

TEST_F(PaperPacksTest, HostileOrDamagedArchivesWriteNothingOutsideThePaperFolder) {
    const std::string absoluteTarget = library() + "/absolute-entry.png";
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> entries; // empty: not a zip at all
    };
    const std::vector<Case> cases = {
        {"parent components",
         {{"../escaped.png", "x"},
          {"08_Ruled Paper/../../escaped2.png", "x"},
          {"08_Ruled Paper/01_Fine.png", "fine"}}},
        {"absolute path", {{absoluteTarget, "x"}, {"08_Ruled Paper/01_Fine.png", "fine"}}},
        {"not a zip", {}},
        {"empty archive", {{"__MACOSX/", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(paperFolder());
        // Snapshot of the whole home folder, to show afterwards that nothing outside the paper
        // folder changed.
        const std::vector<std::string> before = zip_test::listTree(platform::Folders::homeFolder());
        const std::string archive = FilesUtils::getCachesFolder() + "/hostile.zip";
        if (c.entries.empty()) {
            // A file that is no valid zip archive.
            std::ofstream(archive) << "PK\x03\x04 this is no archive";
        } else {
            zip_test::craftArchive(archive, c.entries);
        }
        log.clear();

        EXPECT_FALSE(FilesUtils::unzipInAppArchive(archive));

        EXPECT_FALSE(fs::exists(archive));
        EXPECT_FALSE(fs::exists(absoluteTarget));
        // Outside the paper folder nothing new; inside it only safe entries.
        std::vector<std::string> after;
        for (const auto& path : zip_test::listTree(platform::Folders::homeFolder())) {
            // Paths under the paper folder are left out here; the check at the end of the loop
            // covers them.
            if (path.rfind("Library/InApp", 0) != 0) {
                after.push_back(path);
            }
        }
        std::vector<std::string> expectedOutside;
        for (const auto& path : before) {
            // The archive itself is expected to be gone.
            if (path != "Library/Caches/hostile.zip") {
                expectedOutside.push_back(path);
            }
        }
        EXPECT_EQ(after, expectedOutside);
        // A refused pack installs nothing, not even its safe entries.
        EXPECT_FALSE(fs::exists(paperFolder()));
    }
    // The parent-components case would have reached one level above the library folder.
    EXPECT_FALSE(fs::exists(fs::path(library()).parent_path() / "escaped.png"));
}

TEST_F(PaperPacksTest, APackOverTheLimitsIsRefusedAndNothingOfItInstalled) {
    touch(paperFolder() + "/08_Ruled Paper/01_Old.png", "old");
    // 2u << 20 is 2,097,152 zero bytes (2 MiB). One such entry exceeds a 1 MB entry limit, two
    // exceed a 3 MB total, and two fit under 5 MB.
    const std::string huge(2u << 20, '\0');
    struct Case {
        const char* what;
        std::map<std::string, std::string> settings;
        std::vector<std::pair<std::string, std::string>> entries;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"one entry",
         {{"packMaxEntryMegabytes", "1"}},
         {{"08_Ruled Paper/01_Wide.png", "wide"}, {"C:/bomb.png", huge}},
         "C:/bomb.png unpacks to more than the 1 MB allowed for one entry"},
        {"the whole pack",
         {{"packMaxTotalMegabytes", "3"}},
         {{"08_Ruled Paper/01_Wide.png", huge}, {"08_Ruled Paper/02_Wide.png", huge}},
         "the archive unpacks to more than the 3 MB allowed"},
        {"entries",
         {{"packMaxEntries", "2"}},
         {{"a/1", "1"}, {"a/2", "2"}, {"a/3", "3"}},
         "3 entries, more than the 2 allowed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::Settings::shared().setValues(c.settings);
        const std::string archive = FilesUtils::getCachesFolder() + "/bomb.zip";
        zip_test::craftArchive(archive, c.entries);
        log.clear();
        EXPECT_FALSE(FilesUtils::unzipInAppArchive(archive));
        EXPECT_TRUE(log.contains(std::string("Can't unpack ") + archive + ": " + c.message))
            << testing::PrintToString(log.lines());
        EXPECT_EQ(zip_test::listTree(paperFolder()),
                  (std::vector<std::string>{"08_Ruled Paper", "08_Ruled Paper/01_Old.png"}));
        EXPECT_FALSE(fs::exists(archive));
        // No staging folder is left beside the paper folder either.
        for (const auto& entry : fs::directory_iterator(library())) {
            // Broader than the staging prefix: no name starting with ".InApp" at all may remain.
            EXPECT_EQ(entry.path().filename().string().rfind(".InApp", 0), std::string::npos) << entry.path();
        }
    }

    // Within the limits the same pack goes in beside what the category had.
    platform::Settings::shared().setValues({{"packMaxTotalMegabytes", "5"}});
    const std::string archive = FilesUtils::getCachesFolder() + "/fine.zip";
    zip_test::craftArchive(archive,
                           {{"08_Ruled Paper/01_Wide.png", huge}, {"08_Ruled Paper/02_Wide.png", huge}});
    EXPECT_TRUE(FilesUtils::unzipInAppArchive(archive));
    EXPECT_EQ(zip_test::listTree(paperFolder()),
              (std::vector<std::string>{"08_Ruled Paper", "08_Ruled Paper/01_Old.png",
                                        "08_Ruled Paper/01_Wide.png", "08_Ruled Paper/02_Wide.png"}));
    // The whole 2 MiB entry was written, not a truncated part.
    EXPECT_EQ(fs::file_size(paperFolder() + "/08_Ruled Paper/02_Wide.png"), huge.size());
}

TEST_F(PaperPacksTest, UnsafeEntriesAreLogged) {
    const std::string archive = FilesUtils::getCachesFolder() + "/hostile.zip";
    zip_test::craftArchive(archive, {{"../escaped.png", "x"}});
    EXPECT_FALSE(FilesUtils::unzipInAppArchive(archive));
    EXPECT_TRUE(log.contains("Unsafe entry skipped: ../escaped.png"));

    // A missing archive cannot be deleted either, and says so.
    EXPECT_FALSE(FilesUtils::unzipInAppArchive(archive));
    EXPECT_TRUE(log.contains("error: "));
}

} // namespace
