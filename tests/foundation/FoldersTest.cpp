/*
 * Tests the folder layout under a home folder: setHome chooses the home, and createAll makes
 * Documents, Library and Caches inside it. homeFromArguments reads a --home option from the
 * command line, and startFoundation does both steps, then reads settings.json from that home.
 * setHome is called before TestEnvironment is built, because the environment keeps a home chosen
 * before it; otherwise it makes a fresh one for each test and removes it at the end.
 */
#include "platform/foundation/Folders.h"
#include "platform/foundation/FoundationStart.h"
#include "platform/foundation/Settings.h"
#include "tests/support/TestEnvironment.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using platform::Folders;
using testing_support::TemporaryFolder;
using testing_support::TestEnvironment;

namespace fs = std::filesystem;

TEST(FoldersTest, CreatesTheDeviceFoldersWithParentsUnderTheHome) {
    TemporaryFolder temporary;
    const std::string home = temporary.path() + "/nested/home";
    // The trailing slash is dropped: homeFolder answers without it.
    Folders::setHome(home + "/");
    TestEnvironment env; // keeps the home chosen before it
    EXPECT_EQ(Folders::homeFolder(), home);
    // The nested home does not exist yet, so createAll must make the missing parents as well.
    ASSERT_TRUE(Folders::createAll());
    EXPECT_EQ(Folders::documentsFolder(), home + "/Documents");
    EXPECT_EQ(Folders::libraryFolder(), home + "/Library");
    EXPECT_EQ(Folders::cachesFolder(), home + "/Library/Caches");
    EXPECT_EQ(Folders::preferencesFolder(), home + "/Library/Preferences");
    for (const auto& folder :
         {Folders::documentsFolder(), Folders::libraryFolder(), Folders::cachesFolder()}) {
        EXPECT_TRUE(fs::is_directory(folder)) << folder;
    }
    // Running again at the next start is harmless.
    EXPECT_TRUE(Folders::createAll());
}

TEST(FoldersTest, AFileInTheWayIsReportedNotIgnored) {
    TemporaryFolder temporary;
    Folders::setHome(temporary.path());
    TestEnvironment env;
    { std::ofstream(temporary.path() + "/Library") << "not a folder"; }
    EXPECT_FALSE(Folders::createAll());
}

TEST(FoldersTest, TheTestEnvironmentGivesEachTestAFreshHome) {
    std::string first;
    {
        TestEnvironment env;
        first = Folders::homeFolder();
        EXPECT_TRUE(fs::is_directory(Folders::cachesFolder()));
        // The fresh home differs from defaultHome and is deleted when this environment ends, which
        // the next check confirms.
        EXPECT_NE(first, Folders::defaultHome());
    }
    EXPECT_FALSE(fs::exists(first));
    TestEnvironment env;
    EXPECT_NE(Folders::homeFolder(), first);
}

TEST(FoldersTest, HomeOptionOnTheCommandLine) {
    struct Case {
        std::vector<std::string> arguments;
        std::optional<std::string> home;
        bool error;
    };
    // The value comes after --home or after "="; other arguments such as -platform are ignored. A
    // missing or empty value gives no home and an error; --homestead is a different option, so it
    // gives neither.
    const Case cases[] = {
        {{"scribora"}, std::nullopt, false},
        {{"scribora", "--home", "/tmp/a"}, "/tmp/a", false},
        {{"scribora", "--home=/tmp/b", "-platform", "offscreen"}, "/tmp/b", false},
        {{"scribora", "--home"}, std::nullopt, true},
        {{"scribora", "--home="}, std::nullopt, true},
        {{"scribora", "--homestead", "x"}, std::nullopt, false},
    };
    for (const auto& c : cases) {
        std::string error;
        auto home = Folders::homeFromArguments(c.arguments, &error);
        EXPECT_EQ(home, c.home) << c.arguments.back();
        EXPECT_EQ(!error.empty(), c.error) << c.arguments.back();
    }
}

TEST(FoldersTest, StartingWithAHomeOptionMakesTheFoldersAndReadsTheSettingsThere) {
    TemporaryFolder temporary;
    const std::string home = temporary.path() + "/chosen";
    fs::create_directories(home);
    { std::ofstream(home + "/settings.json") << R"({"packHost": "127.0.0.1:9"})"; }
    std::string error;
    // Start-up fails with an error on a bad option, and also when the home lies under a plain
    // file, where no folder can be made.
    ASSERT_TRUE(platform::startFoundation({"scribora", "--home", home}, &error)) << error;
    TestEnvironment env; // keeps the chosen home; resets it at the end
    EXPECT_EQ(Folders::homeFolder(), home);
    EXPECT_TRUE(fs::is_directory(home + "/Library/Caches"));
    EXPECT_TRUE(fs::is_directory(home + "/Documents"));
    // The environment empties settings for tests, so read them again the way start-up did.
    ASSERT_TRUE(platform::Settings::shared().loadFromHome());
    EXPECT_EQ(platform::Settings::shared().stringForKey("packHost"), "127.0.0.1:9");

    EXPECT_FALSE(platform::startFoundation({"scribora", "--home"}, &error));
    EXPECT_NE(error.find("--home"), std::string::npos);
    { std::ofstream(temporary.path() + "/file") << "x"; }
    EXPECT_FALSE(platform::startFoundation({"scribora", "--home", temporary.path() + "/file/home"}, &error));
}
