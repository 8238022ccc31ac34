#include "tests/app/AppProcess.h"
#include "tests/support/TestEnvironment.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

using app_test::AppProcess;

// A signal to stop must end the application through its orderly quit (so it
// can save), not kill it where it stands.
class AppLifecycleTest : public ::testing::TestWithParam<int> {};

TEST_P(AppLifecycleTest, AStopSignalQuitsInOrder) {
    testing_support::TemporaryFolder home;
    AppProcess app(home.path());
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.waitForLine("Scribora is running")) << app.log();
    app.sendSignal(GetParam());
    ASSERT_TRUE(app.waitForExit()) << app.log();
    EXPECT_TRUE(app.exitedNormally()) << app.log();
    EXPECT_EQ(app.exitCode(), 0) << app.log();
}

INSTANTIATE_TEST_SUITE_P(Signals, AppLifecycleTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP));

// A first start makes the "Ideas" notebook and shows it in the library; a
// stop signal then runs the application's quit path (which stores the
// catalogue and would save an open notebook) before the process ends.
TEST(AppStartTest, FirstStartShowsIdeasInTheLibraryAndQuitsThroughTheSavePath) {
    testing_support::TemporaryFolder home;
    AppProcess app(home.path());
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.waitForLine("Screen: splash")) << app.log();
    ASSERT_TRUE(app.waitForLine("Screen: library (1 notebooks)")) << app.log();
    app.sendSignal(SIGTERM);
    ASSERT_TRUE(app.waitForExit()) << app.log();
    EXPECT_EQ(app.exitCode(), 0) << app.log();
    EXPECT_NE(app.log().find("Store InApps to disk: Success"), std::string::npos) << app.log();
    EXPECT_EQ(app.log().find("Ideas"), std::string::npos) << "a title in the log:\n" << app.log();
}

// A home left open to other users by an older version is closed at start,
// and whatever the application writes (the first notebook, the unpacked
// paper packs, the catalogue) is the user's alone, whatever the user's mask.
TEST(AppStartTest, EverythingInTheHomeIsTheUsersAlone) {
    testing_support::TemporaryFolder home;
    std::filesystem::create_directories(home.path() + "/Library");
    { std::ofstream(home.path() + "/Library/old-note") << "x"; }
    for (const auto& [path, mode] : {std::pair{home.path(), 0755},
                                     {home.path() + "/Library", 0755},
                                     {home.path() + "/Library/old-note", 0644}}) {
        ::chmod(path.c_str(), mode);
    }
    const mode_t testMask = ::umask(022); // the process inherits the usual mask
    AppProcess app(home.path());
    const bool started = app.start();
    ::umask(testMask);
    ASSERT_TRUE(started);
    ASSERT_TRUE(app.waitForLine("Screen: library")) << app.log();
    app.sendSignal(SIGTERM);
    ASSERT_TRUE(app.waitForExit()) << app.log();

    std::vector<std::string> open;
    std::size_t files = 0;
    const auto check = [&](const std::filesystem::path& path) {
        struct stat status {};
        ::lstat(path.c_str(), &status);
        files += S_ISREG(status.st_mode) ? 1 : 0;
        if (!S_ISLNK(status.st_mode) && (status.st_mode & 077) != 0) {
            open.push_back(path.string());
        }
    };
    check(home.path());
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path())) {
        check(entry.path());
    }
    EXPECT_GT(files, 20u) << "the packs were unpacked";
    EXPECT_TRUE(open.empty()) << open.size() << " open to others, such as " << open.front();
}
