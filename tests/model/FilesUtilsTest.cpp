/*
 * Checks FilesUtils' folder getters, file helpers and name handling inside the temporary home that
 * ModelTest provides, reading results back through std::filesystem and the captured log. Folder
 * getters derive their paths from the current home on every call and create missing folders. Copy,
 * remove and folder emptying return success flags and log their failures. pathForStoredName
 * confines stored names to one folder. Image storing, unique time names and note loading are
 * checked for fresh names and for skipping damaged files.
 */
#include "model/FilesUtils.h"
#include "model/Note.h"
#include "tests/model/ModelTestSupport.h"

#include <QColor>
#include <QImage>

#include <filesystem>
#include <set>

namespace fs = std::filesystem;
using model_test::ModelTest;
using scribora::FilesUtils;

namespace {

// The home folder and the captured log come from ModelTest.
class FilesUtilsTest : public ModelTest {};

TEST_F(FilesUtilsTest, FoldersLieUnderTheHomeAndAreMadeOnDemand) {
    EXPECT_EQ(FilesUtils::getDocumentsFolder(), home.path() + "/Documents");
    EXPECT_EQ(FilesUtils::getLibraryFolder(), home.path() + "/Library");
    EXPECT_EQ(FilesUtils::getCachesFolder(), home.path() + "/Library/Caches");

    // Temp does not exist yet; getTempImagesFolder creates the whole Temp/Pages chain.
    EXPECT_FALSE(fs::exists(home.path() + "/Library/Caches/Temp"));
    EXPECT_EQ(FilesUtils::getTempImagesFolder(), home.path() + "/Library/Caches/Temp/Pages");
    EXPECT_TRUE(fs::is_directory(home.path() + "/Library/Caches/Temp/Pages"));

    // Each getter runs while the list is built, so its folder must already exist when checked.
    for (const auto& [folder, expected] : std::vector<std::pair<std::string, std::string>>{
             {FilesUtils::getUndoFolder(), "/Library/Caches/Undo"},
             {FilesUtils::getDataFolder(), "/Library/Data"},
             {FilesUtils::getInAppFolder(), "/Library/InApp"},
             {FilesUtils::getTempFolder(), "/Library/Caches/Temp"},
         }) {
        EXPECT_EQ(folder, home.path() + expected);
        EXPECT_TRUE(fs::is_directory(folder)) << folder;
    }
    // A getter made again finds its folder and logs nothing.
    EXPECT_FALSE(log.contains("Can't create directory"));

    // Nothing is cached: a new home is followed at once.
    testing_support::TemporaryFolder other;
    // The getter called after setHome returns the new home's path at once.
    platform::Folders::setHome(other.path());
    EXPECT_EQ(FilesUtils::getDataFolder(), other.path() + "/Library/Data");
}

TEST_F(FilesUtilsTest, CreateFolderMakesOnlyANewFolderUnderAnExistingOne) {
    const std::string base = home.path() + "/base";
    fs::create_directory(base);
    model_test::writeFile(base + "/file", "keep");
    struct Case {
        const char* name;
        std::string path;
        bool created;
        bool logsFailure;
    };
    // created is true only for a folder that did not exist. An existing folder or a plain file
    // gives false without logging. A missing parent is the only case that logs, since parents are
    // not made.
    for (const Case& c : std::vector<Case>{
             {"new folder", base + "/new", true, false},
             {"existing folder", base, false, false},
             {"plain file", base + "/file", false, false},
             {"missing parent", base + "/missing/child", false, true},
         }) {
        log.clear();
        EXPECT_EQ(FilesUtils::createFolder(c.path), c.created) << c.name;
        EXPECT_EQ(log.contains("Can't create directory: "), c.logsFailure) << c.name;
    }
    EXPECT_TRUE(fs::is_directory(base + "/new"));
    // The plain-file case left the file and its contents untouched.
    EXPECT_TRUE(fs::is_regular_file(base + "/file"));
    EXPECT_EQ(model_test::readFile(base + "/file"), std::vector<std::uint8_t>({'k', 'e', 'e', 'p'}));
    EXPECT_FALSE(fs::exists(base + "/missing"));
}

TEST_F(FilesUtilsTest, CopyAndRemoveReportFailuresWithTheirTexts) {
    const std::string from = home.path() + "/from";
    const std::string to = home.path() + "/to";
    model_test::writeFile(from, "data");

    EXPECT_TRUE(FilesUtils::copyFile(from, to));
    // The folders, never the names (a shared file is named after its title).
    EXPECT_TRUE(log.contains("Copy File: " + home.path() + "/ to: " + home.path() + "/"));
    EXPECT_EQ(model_test::readFile(to), model_test::readFile(from));

    // An existing destination is not overwritten.
    model_test::writeFile(to, "other");
    // copyFile refuses an existing destination, logs an error and leaves that file's content as it
    // was.
    EXPECT_FALSE(FilesUtils::copyFile(from, to));
    EXPECT_TRUE(log.contains("Error (150): "));
    EXPECT_EQ(model_test::readFile(to), std::vector<std::uint8_t>({'o', 't', 'h', 'e', 'r'}));

    EXPECT_TRUE(FilesUtils::removeFile(to));
    EXPECT_TRUE(log.contains("Remove File: " + to));
    EXPECT_FALSE(fs::exists(to));
    // Removing a path that is already gone returns false and logs an error.
    EXPECT_FALSE(FilesUtils::removeFile(to));
    EXPECT_TRUE(log.contains("Error (166): "));

    // A folder goes with everything in it.
    fs::create_directories(home.path() + "/tree/inner");
    model_test::writeFile(home.path() + "/tree/inner/file", "x");
    // removeFile deletes a folder together with everything inside it.
    EXPECT_TRUE(FilesUtils::removeFile(home.path() + "/tree"));
    EXPECT_FALSE(fs::exists(home.path() + "/tree"));
}

TEST_F(FilesUtilsTest, RemoveAllFilesInFolderKeepsInternalData) {
    const std::string folder = home.path() + "/Documents";
    // .InternalData is the one entry removeAllFilesInFolder spares; other files and nested folders
    // go.
    model_test::writeFile(folder + "/.InternalData", "kept");
    model_test::writeFile(folder + "/one.jpg", "1");
    model_test::writeFile(folder + "/two.pdf", "2");
    fs::create_directories(folder + "/sub/inner");

    EXPECT_TRUE(FilesUtils::removeAllFilesInFolder(folder));
    EXPECT_TRUE(log.contains("removeAllFilesInFolder: " + folder));
    EXPECT_EQ(model_test::entriesOf(folder), std::vector<std::string>{".InternalData"});

    const std::string empty = home.path() + "/empty";
    fs::create_directory(empty);
    // An empty folder and a missing one both count as success.
    EXPECT_TRUE(FilesUtils::removeAllFilesInFolder(empty));
    EXPECT_TRUE(FilesUtils::removeAllFilesInFolder(home.path() + "/missing"));

    // A folder that cannot be listed is not reported as emptied.
    EXPECT_FALSE(FilesUtils::removeAllFilesInFolder(folder + "/.InternalData"));
}

TEST_F(FilesUtilsTest, ListingIsInNameOrderAndReportsAMissingFolder) {
    const std::string folder = home.path() + "/list";
    fs::create_directory(folder);
    for (const char* name : {"b", ".hidden", "a", "c"}) {
        model_test::writeFile(folder + "/" + name, "");
    }
    // Bare names sorted in byte order, so the dot-file is listed and comes first.
    EXPECT_EQ(FilesUtils::getAllFilesInFolder(folder), (std::vector<std::string>{".hidden", "a", "b", "c"}));

    // A missing folder yields nullopt rather than an empty list, and its path is logged.
    EXPECT_EQ(FilesUtils::getAllFilesInFolder(home.path() + "/missing"), std::nullopt);
    EXPECT_TRUE(log.contains("Can't get contents of directory: " + home.path() + "/missing"));
}

// pathForStoredName keeps the last `components` parts of a stored name and joins them to the
// folder; a name that names nothing or could leave the folder yields nullopt.
TEST_F(FilesUtilsTest, StoredNamesNeverLeaveTheirFolder) {
    struct Case {
        std::string stored;
        int components;
        std::optional<std::string> expected;
    };
    // For example, /var/mobile/Library/InApp/01_Basic/paper.png with 2 components keeps
    // 01_Basic/paper.png, giving /f/01_Basic/paper.png. paper.png has one part where two are
    // needed, so it is refused, as are empty parts from // or a trailing slash, and . or ..
    // anywhere.
    for (const Case& c : std::vector<Case>{
             {"PaintImage-1.000000", 1, "/f/PaintImage-1.000000"},
             {"/old/device/Library/PaintImage-1.000000", 1, "/f/PaintImage-1.000000"},
             {"01_Basic/paper.png", 2, "/f/01_Basic/paper.png"},
             {"/var/mobile/Library/InApp/01_Basic/paper.png", 2, "/f/01_Basic/paper.png"},
             {"", 1, std::nullopt},
             {".", 1, std::nullopt},
             {"..", 1, std::nullopt},
             {"a/..", 1, std::nullopt},
             {"name/", 1, std::nullopt},
             {"../paper.png", 2, std::nullopt},
             {"paper.png", 2, std::nullopt},
             {"01_Basic//paper.png", 2, std::nullopt},
         }) {
        EXPECT_EQ(FilesUtils::pathForStoredName("/f", c.stored, c.components), c.expected) << c.stored;
    }
}

TEST_F(FilesUtilsTest, StoreImageWritesAPngUnderAFreshName) {
    // A solid colour lets any pixel be checked after the PNG round trip.
    QImage pixels(8, 6, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(QColor(10, 200, 30));
    const platform::Image image(pixels);

    const auto first = FilesUtils::storeImage(image);
    const auto second = FilesUtils::storeImage(image);
    ASSERT_TRUE(first && second);
    // Storing the same image twice gives two distinct names.
    EXPECT_NE(*first, *second);
    for (const std::string& name : {*first, *second}) {
        EXPECT_EQ(name.find('/'), std::string::npos);
        // Each name is a bare file name in the Library folder ending in "-image".
        EXPECT_TRUE(name.size() > 6 && name.substr(name.size() - 6) == "-image") << name;
        const platform::Image loaded = platform::Image::fromFile(FilesUtils::getLibraryFolder() + "/" + name);
        ASSERT_FALSE(loaded.isNull());
        EXPECT_EQ(loaded.qimage().pixelColor(3, 3), QColor(10, 200, 30));
    }

    // With nowhere to write, no name is handed out for a missing file.
    fs::remove_all(home.path() + "/Library");
    // With Library replaced by a plain file the write fails, so storeImage returns nullopt and
    // logs.
    model_test::writeFile(home.path() + "/Library", "not a folder");
    EXPECT_EQ(FilesUtils::storeImage(image), std::nullopt);
    EXPECT_TRUE(log.contains("Can't store image..."));
}

TEST_F(FilesUtilsTest, TimeNamesAreNeverHandedOutTwiceAlsoBetweenKinds) {
    // Names are taken before their files are written (undo snapshots are
    // written later on a queue), so only the names handed out keep them apart.
    const std::string undo = FilesUtils::getUndoFolder();
    const std::string library = FilesUtils::getLibraryFolder();
    std::set<std::string> undoNames;
    for (int i = 0; i < 3; ++i) {
        // insert().second is false on a repeat, so any duplicate undo name fails; the names taken
        // in between under another pattern and folder must not cause one.
        EXPECT_TRUE(undoNames.insert(FilesUtils::uniqueTimeName("Undo%f.png", undo)).second) << i;
        FilesUtils::uniqueTimeName("PaintImage-%f", library);
    }
}

TEST_F(FilesUtilsTest, NotesFromDiskSkipADamagedArchiveAndLeftoverTemporaryFiles) {
    const std::string data = FilesUtils::getDataFolder();
    for (const char* title : {"First", "Second"}) {
        auto note = std::make_shared<scribora::Note>();
        note->setNoteTitle(std::string(title));
        // Each note is archived into the Data folder under its title.
        ASSERT_TRUE(FilesUtils::storeObject(note, data + "/" + title));
    }
    // Starts like a binary plist header but does not decode.
    model_test::writeFile(data + "/Damaged", "bplist00 but not really an archive");
    // What a write that was cut short leaves behind.
    model_test::writeFile(data + "/First.tmp-0123456789abcdef", "partial");

    log.clear();
    // Only one read failure is logged, and neither the damaged archive nor the leftover temporary
    // file yields a note.
    const auto notes = FilesUtils::getNotesFromDisk();
    ASSERT_EQ(notes.size(), 2u);
    // Notes come back in name order, First before Second.
    EXPECT_EQ(notes[0]->noteTitle(), "First");
    EXPECT_EQ(notes[1]->noteTitle(), "Second");
    EXPECT_EQ(log.count("Can't read notes..."), 1u);
}

} // namespace
