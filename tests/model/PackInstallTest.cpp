// A pack goes into the paper folder flushed, whole or not at all, and only
// into category folders of the catalogue's form. The test binary's own rename
// stands in front of the C library's and can be told to fail for one target.
#include "model/FilesUtils.h"
#include "tests/model/PaperPacksTestSupport.h"
#include "tests/support/SyncRecorder.h"

#include <cerrno>
#include <cstdio>
#include <dlfcn.h>
#include <unistd.h>

namespace fs = std::filesystem;
using packs_test::PacksTest;
using packs_test::readText;
using scribora::FilesUtils;

namespace {

// Guards gFailRenameTo, which the test thread sets through faults() and any thread calling rename
// reads; an empty suffix means no rename is made to fail.
std::mutex gFaultsMutex;
std::string gFailRenameTo; // a rename whose target ends so fails

} // namespace

// With C linkage and the C library's signature, this rename is the one the binary's calls reach.
// When the target path ends in the set suffix, it sets errno to EIO and returns -1 without
// touching the file system. For example, the suffix "/InApp/09_Graph Paper/02_Dots.png" fails only
// that one move and lets every other rename through.
extern "C" int rename(const char* from, const char* to) {
    {
        std::lock_guard lock(gFaultsMutex);
        // Building a std::string from to requires to to be non-null.
        const std::string target(to);
        // The length check comes first so the offset passed to compare cannot wrap around when the
        // target is shorter than the suffix.
        if (!gFailRenameTo.empty() && target.size() >= gFailRenameTo.size() &&
            target.compare(target.size() - gFailRenameTo.size(), gFailRenameTo.size(), gFailRenameTo) == 0) {
            errno = EIO;
            return -1;
        }
    }
    // Resolved once, on the first call that gets past the fault check; RTLD_NEXT finds the next
    // rename in lookup order, so every rename that is not faulted behaves as usual.
    static auto real = reinterpret_cast<int (*)(const char*, const char*)>(::dlsym(RTLD_NEXT, "rename"));
    return real(from, to);
}

namespace {

class PackInstallTest : public PacksTest {
protected:
    testing_support::SyncRecorder syncs;
    // gFailRenameTo is global to the whole binary, so clearing it in both the constructor and the
    // destructor keeps one test's fault out of the next.
    PackInstallTest() { faults({}); }
    ~PackInstallTest() override { faults({}); }

    // Takes the same mutex as rename, so a rename on another thread reads either the old suffix or
    // the new one.
    static void faults(const std::string& failRenameTo) {
        std::lock_guard lock(gFaultsMutex);
        gFailRenameTo = failRenameTo;
    }
    std::vector<std::string> flushed() const { return syncs.paths(); }
    // Every path below the paper folder with its contents ("/" for a folder).
    std::map<std::string, std::string> paperTree() const {
        std::map<std::string, std::string> tree;
        for (const std::string& path : zip_test::listTree(paperFolder())) {
            const std::string full = paperFolder() + "/" + path;
            // Folders map to "/" and files to their text, so a file turned into a folder (or the
            // reverse) shows up as a difference when two trees are compared.
            tree[path] = fs::is_directory(full) ? "/" : readText(full);
        }
        return tree;
    }
    void touch(const std::string& path, const std::string& contents) {
        fs::create_directories(fs::path(path).parent_path());
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before the next step reads the tree.
        std::ofstream(path) << contents;
    }
    // Counts only library entries whose names begin with ".InApp-", the prefix the staging folders
    // use.
    std::vector<std::string> stagingLeftovers() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(library())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(".InApp-", 0) == 0) {
                names.push_back(name);
            }
        }
        return names;
    }
    std::string archive() const { return FilesUtils::getCachesFolder() + "/pack.zip"; }
};

// True when some flushed path starts with folder and ends with tail, so a staging folder's name
// only has to be known up to its prefix. For example, library + "/.InApp-download-" matches
// whatever follows in that name.
bool flushedUnder(const std::vector<std::string>& flushed, const std::string& folder,
                  const std::string& tail) {
    return std::any_of(flushed.begin(), flushed.end(), [&](const std::string& path) {
        return path.rfind(folder, 0) == 0 && path.size() >= tail.size() &&
               path.compare(path.size() - tail.size(), tail.size(), tail) == 0;
    });
}

TEST_F(PackInstallTest, EveryUnpackedFileAndFolderIsFlushedBeforeItMovesIn) {
    // A downloaded pack: flushed in its staging folder, not after the move.
    const std::string library = fs::canonical(FilesUtils::getLibraryFolder()).string();
    zip_test::craftArchive(archive(),
                           {{"08_Ruled Paper/01_Wide.png", "wide"}, {"08_Ruled Paper/02_Narrow.png", "n"}});
    // ASSERT rather than EXPECT: the flush checks below would mean nothing after a failed unpack.
    ASSERT_TRUE(FilesUtils::unzipInAppArchive(archive()));
    const auto afterDownload = flushed();
    for (const char* tail :
         {"/08_Ruled Paper/01_Wide.png", "/08_Ruled Paper/02_Narrow.png", "/08_Ruled Paper"}) {
        EXPECT_TRUE(flushedUnder(afterDownload, library + "/.InApp-download-", tail))
            << tail << testing::PrintToString(afterDownload);
    }
    // The folder the entries moved into must be among the flushed paths as well.
    EXPECT_TRUE(flushedUnder(afterDownload, library + "/InApp", "/InApp")) << "the folder it moved into";

    // The bundle's packs at the first start: their file system synced while
    // they are in their staging folder, then the folder they moved into.
    fs::remove_all(paperFolder());
    // Dropping the download's flushes lets the next comparison demand exactly the syncs made by
    // the first start.
    syncs.clear();
    FilesUtils::createAllSubcategoriesForInApp();
    const auto afterFirstStart = flushed();
    // Exactly two syncs, in this order: the whole file system, named by the staging folder, and
    // then the library folder that holds the moved paper folder.
    EXPECT_EQ(afterFirstStart,
              (std::vector<std::string>{"file system of " + library + "/.InApp-unpacking", library}));
}

TEST_F(PackInstallTest, APackGoesInWholeOrNotAtAll) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> entries;
        std::string failRenameTo;
    };
    // Sorted, "08_Ruled Paper" would move in first, a new category.
    const Case cases[] = {
        {"a folder where a paper stands",
         {{"08_Ruled Paper/01_Wide.png", "wide"}, {"09_Graph Paper/01_Grid.png/inner.png", "x"}},
         ""},
        {"a paper where a folder stands",
         {{"08_Ruled Paper/01_Wide.png", "wide"}, {"09_Graph Paper/Nested", "x"}},
         ""},
        {"a move that fails after others",
         {{"08_Ruled Paper/01_Wide.png", "wide"},
          {"09_Graph Paper/01_Grid.png", "new grid"},
          {"09_Graph Paper/02_Dots.png", "dots"}},
         "/InApp/09_Graph Paper/02_Dots.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(paperFolder());
        // Each case installs over this existing paper and folder. The first two cases collide with
        // them; in the third, 01_Grid.png is replaced and must be restored when the later move
        // fails.
        touch(paperFolder() + "/09_Graph Paper/01_Grid.png", "old grid");
        fs::create_directories(paperFolder() + "/09_Graph Paper/Nested");
        const auto before = paperTree();
        zip_test::craftArchive(archive(), c.entries);
        // The fault is armed only around the install and cleared before the tree is read again.
        faults(c.failRenameTo);
        log.clear();

        EXPECT_FALSE(FilesUtils::unzipInAppArchive(archive()));

        faults({});
        // Equal trees show that the category moved in first was taken out again and any replaced
        // paper was put back.
        EXPECT_EQ(paperTree(), before);
        EXPECT_TRUE(log.contains("Can't move " + archive() + " into the paper folder: "))
            << testing::PrintToString(log.lines());
        // Even a failed move leaves no staging folder behind.
        EXPECT_TRUE(stagingLeftovers().empty()) << testing::PrintToString(stagingLeftovers());
        EXPECT_FALSE(fs::exists(archive()));
    }

    // The same pack without the fault goes in, replacing the older paper.
    zip_test::craftArchive(archive(), cases[2].entries);
    EXPECT_TRUE(FilesUtils::unzipInAppArchive(archive()));
    EXPECT_EQ(readText(paperFolder() + "/09_Graph Paper/01_Grid.png"), "new grid");
    EXPECT_EQ(readText(paperFolder() + "/08_Ruled Paper/01_Wide.png"), "wide");
    EXPECT_TRUE(stagingLeftovers().empty());
}

// Each name leaves out part of the accepted form seen in "08_Ruled Paper": no leading digits, a
// single digit, a non-digit after the digit, an empty title, a file at the top, a drive-like
// prefix, and a bare folder entry.
TEST_F(PackInstallTest, EntriesOutsideACategoryFolderRefuseThePack) {
    for (const std::string name : {"C:/evil.png", "Ruled Paper/01.png", "8_Ruled/01.png", "0x_Ruled/01.png",
                                   "01_/01.png", "09_Top.png", "C:/"}) {
        SCOPED_TRACE(name);
        zip_test::craftArchive(
            archive(), {{"08_Ruled Paper/01_Wide.png", "wide"}, {name, name.back() == '/' ? "" : "x"}});
        log.clear();
        EXPECT_FALSE(FilesUtils::unzipInAppArchive(archive()));
        EXPECT_TRUE(log.contains("Entry outside a category folder skipped: " + name))
            << testing::PrintToString(log.lines());
        // The valid "08_Ruled Paper" entry is not installed either: one bad entry refuses the
        // whole pack.
        EXPECT_FALSE(fs::exists(paperFolder())) << "nothing of the pack installed";
        EXPECT_TRUE(FilesUtils::getCategories().empty());
    }
}

} // namespace
