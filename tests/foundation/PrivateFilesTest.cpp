/*
 * Tests that a home folder is closed to everyone but its owner, and that a started foundation
 * creates private folders and files. makeHomePrivate walks an open home, sets folders to 0700 and
 * files to 0600, returns how many it changed, does not follow symbolic links, and does nothing to
 * a home that is already private. startFoundation, given a --home argument, warns once about a
 * settings file that others can read, and makes new folders and atomically written files private
 * even under a 022 umask. modeOf uses lstat and keeps only the permission bits, so a link reports
 * its own mode rather than its target's.
 */
#include "platform/foundation/PrivateFiles.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/FoundationStart.h"
#include "platform/foundation/Log.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;
using testing_support::TemporaryFolder;
using testing_support::TestEnvironment;

namespace {

mode_t modeOf(const std::string& path) {
    struct stat status {};
    ::lstat(path.c_str(), &status);
    return status.st_mode & 0777;
}

// chmod after writing, so the mode does not depend on the umask.
void writeWithMode(const std::string& path, mode_t mode) {
    std::ofstream(path) << "{}";
    ::chmod(path.c_str(), mode);
}

void makeFolder(const std::string& path, mode_t mode) {
    // create_directories may create parents, but chmod applies only to the last folder, which is
    // why the home and Library folders get their own chmod below.
    fs::create_directories(path);
    ::chmod(path.c_str(), mode);
}

} // namespace

// A home of an older version, open to everyone, is closed once; a link in it
// does not carry the change to a file outside.
TEST(PrivateFilesTest, AnOpenHomeIsMadePrivateOnceWithoutFollowingLinks) {
    TemporaryFolder base;
    const std::string home = base.path() + "/home";
    makeFolder(home + "/Library/Data", 0755);
    makeFolder(home + "/Documents", 0755);
    ::chmod((home + "/Library").c_str(), 0755);
    ::chmod(home.c_str(), 0755);
    writeWithMode(home + "/Library/Data/1797238800.000000", 0644);
    writeWithMode(home + "/Documents/Trip.pdf", 0664);
    writeWithMode(home + "/settings.json", 0644);
    writeWithMode(base.path() + "/outside.txt", 0644);
    // A link inside the home that points to a file outside it; that file must keep 0644.
    fs::create_symlink(base.path() + "/outside.txt", home + "/Library/link");

    // Seven changes: the four folders and the three files, while the link and the outside file are
    // left alone.
    EXPECT_EQ(platform::makeHomePrivate(home), 7u);
    for (const auto& [path, mode] : std::vector<std::pair<std::string, mode_t>>{
             {home, 0700},
             {home + "/Library", 0700},
             {home + "/Library/Data", 0700},
             {home + "/Documents", 0700},
             {home + "/Library/Data/1797238800.000000", 0600},
             {home + "/Documents/Trip.pdf", 0600},
             {home + "/settings.json", 0600},
             {base.path() + "/outside.txt", 0644},
         }) {
        EXPECT_EQ(modeOf(path), mode) << path;
    }

    // Once: a private home is not walked again.
    ::chmod((home + "/Documents/Trip.pdf").c_str(), 0644);
    EXPECT_EQ(platform::makeHomePrivate(home), 0u);
    EXPECT_EQ(modeOf(home + "/Documents/Trip.pdf"), 0644);
}

TEST(PrivateFilesTest, StartingMakesEveryNewFilePrivateAndWarnsOnceOfAnOpenSettingsFile) {
    ::umask(022); // the user's usual mask
    TemporaryFolder temporary;
    const std::string home = temporary.path() + "/home";
    makeFolder(home, 0700);
    writeWithMode(home + "/settings.json", 0644);
    platform::LogCapture capture;
    std::string error;
    ASSERT_TRUE(platform::startFoundation({"scribora", "--home", home}, &error)) << error;
    TestEnvironment env; // keeps the chosen home; resets it at the end
    EXPECT_EQ(capture.count("settings.json can be read by other users"), 1u);

    for (const auto& folder : {platform::Folders::documentsFolder(), platform::Folders::libraryFolder(),
                               platform::Folders::cachesFolder()}) {
        EXPECT_EQ(modeOf(folder), 0700) << folder;
    }
    const std::string file = platform::Folders::libraryFolder() + "/written";
    ASSERT_TRUE(platform::writeFileAtomically(file, std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(modeOf(file), 0600);
}
