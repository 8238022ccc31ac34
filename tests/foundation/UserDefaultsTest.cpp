/*
 * Tests UserDefaults, a key-value store kept in a plist file. Typed setters and getters convert
 * between the stored kinds. synchronize() hands pending changes to a background write, which
 * waitUntilWritten() or the environment's idle run lets finish, and a new object on the same path
 * reads the file back. The standard object's file lies under Library/Preferences of the home the
 * TestEnvironment sets, so a new environment starts with no values. Further tests cover setting
 * aside a damaged file, access from several threads, keeping flushes off the interface thread,
 * retrying a failed write, and pending changes reaching the file at process exit.
 */
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/Log.h"
#include "tests/support/SyncRecorder.h"
#include "tests/support/TestEnvironment.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

using platform::DefaultsData;
using platform::UserDefaults;
using testing_support::TemporaryFolder;
using testing_support::TestEnvironment;

namespace fs = std::filesystem;

TEST(UserDefaultsTest, MissingKeysReadAsNoZeroAndNone) {
    TestEnvironment env;
    auto& defaults = UserDefaults::standardUserDefaults();
    // Nothing is stored in a fresh home, so flags read false, numbers read zero, optional kinds
    // read nullopt and the list reads empty.
    EXPECT_FALSE(defaults.boolForKey("AutoSaveEnabled"));
    EXPECT_EQ(defaults.integerForKey("Sharer0"), 0);
    EXPECT_EQ(defaults.doubleForKey("x.p_dateUpdate"), 0.0);
    EXPECT_EQ(defaults.stringForKey("name"), std::nullopt);
    EXPECT_TRUE(defaults.stringArrayForKey("list").empty());
    EXPECT_EQ(defaults.dataForKey("blob"), std::nullopt);
    // objectForKey gives the raw stored value, so it can tell an unset key from one set to false
    // or zero.
    EXPECT_EQ(defaults.objectForKey("AutoSaveEnabled"), std::nullopt);
}

TEST(UserDefaultsTest, EveryKindSurvivesSynchronizeAndANewLaunch) {
    TemporaryFolder folder;
    const std::string path = folder.path() + "/Preferences/defaults.plist";
    {
        // This object is scoped so that it is destroyed before the reread below opens the same
        // path.
        UserDefaults defaults(path);
        defaults.setBool(true, "AutoSaveEnabled");
        defaults.setBool(false, "Sharer3");
        defaults.setInteger(-7, "CountSegmentValue");
        // A value with more than 32 bits checks that integers keep their full width.
        defaults.setInteger(1LL << 40, "Big");
        // The key holds slashes, a colon and dots, and it must come back unchanged.
        defaults.setDouble(1355390700.25, "http://h/about.html.p_dateUpdate");
        defaults.setString("Grüße", "Text");
        // The empty element in the middle must keep its place.
        defaults.setStringArray({"a", "", "c"}, "List");
        // Bytes 0 and 255 cover both ends of the byte range.
        defaults.setData(DefaultsData{0, 1, 255}, "Blob");
        defaults.setInteger(5, "Removed");
        // The key is removed before the write, so it must be absent from the file rather than
        // stored in any form.
        defaults.removeObjectForKey("Removed");
        defaults.synchronize();
        // This blocks until the background write ends and reports whether it succeeded.
        ASSERT_TRUE(defaults.waitUntilWritten());
    }
    UserDefaults reread(path);
    EXPECT_TRUE(reread.boolForKey("AutoSaveEnabled"));
    // This checks that false was stored rather than left out, which boolForKey alone cannot tell
    // apart.
    ASSERT_TRUE(reread.objectForKey("Sharer3").has_value());
    EXPECT_FALSE(reread.boolForKey("Sharer3"));
    EXPECT_EQ(reread.integerForKey("CountSegmentValue"), -7);
    EXPECT_EQ(reread.integerForKey("Big"), 1LL << 40);
    EXPECT_DOUBLE_EQ(reread.doubleForKey("http://h/about.html.p_dateUpdate"), 1355390700.25);
    EXPECT_EQ(reread.stringForKey("Text"), "Grüße");
    EXPECT_EQ(reread.stringArrayForKey("List"), (std::vector<std::string>{"a", "", "c"}));
    EXPECT_EQ(reread.dataForKey("Blob"), (DefaultsData{0, 1, 255}));
    EXPECT_FALSE(reread.objectForKey("Removed").has_value());
    // Only the file itself is left: the atomic write cleaned up after itself.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path() + "/Preferences"), fs::directory_iterator()),
              1);
}

TEST(UserDefaultsTest, NumbersFlagsAndTextsConvertAsThePlatformDoes) {
    TemporaryFolder folder;
    UserDefaults defaults(folder.path() + "/d.plist");
    // Each case stores one value with setObject and lists what every typed getter must return for
    // it.
    struct Case {
        platform::DefaultsValue stored;
        bool asBool;
        long long asInteger;
        double asDouble;
        std::optional<std::string> asString;
    };
    // For example, 2.75 truncates to 2 as an integer and reads true as a flag. The text "12" reads
    // as 12 and true. "word" holds no number, so it reads as 0 and false. A list has no scalar
    // reading and no text.
    const Case cases[] = {
        {true, true, 1, 1.0, "1"},
        {false, false, 0, 0.0, "0"},
        {3LL, true, 3, 3.0, "3"},
        {2.75, true, 2, 2.75, "2.75"},
        {std::string("YES"), true, 1, 1.0, "YES"},
        {std::string("12"), true, 12, 12.0, "12"},
        {std::string("word"), false, 0, 0.0, "word"},
        {std::vector<std::string>{"a"}, false, 0, 0.0, std::nullopt},
    };
    for (const auto& c : cases) {
        // The same key is overwritten in each case, so the getters see only the latest value.
        defaults.setObject(c.stored, "key");
        // A list has no text reading, so its failure messages are labelled "list".
        const auto label = c.asString.value_or("list");
        EXPECT_EQ(defaults.boolForKey("key"), c.asBool) << label;
        EXPECT_EQ(defaults.integerForKey("key"), c.asInteger) << label;
        EXPECT_DOUBLE_EQ(defaults.doubleForKey("key"), c.asDouble) << label;
        EXPECT_EQ(defaults.stringForKey("key"), c.asString) << label;
    }
}

TEST(UserDefaultsTest, ADamagedFileIsSetAsideAndDefaultsStartEmpty) {
    TemporaryFolder folder;
    const std::string path = folder.path() + "/d.plist";
    { std::ofstream(path) << "<?xml version=\"1.0\"?><plist><dict><key>Auto"; }
    platform::LogCapture capture;
    // Opening the truncated file logs the failure, renames the file with a .damaged suffix and
    // starts with no keys.
    UserDefaults defaults(path);
    EXPECT_FALSE(defaults.boolForKey("AutoSaveEnabled"));
    EXPECT_TRUE(capture.contains("User defaults could not be read"));
    EXPECT_TRUE(fs::exists(path + ".damaged"));
    // The damaged file has been moved aside, so a new write to the same path succeeds and reads
    // back.
    defaults.setBool(true, "AutoSaveEnabled");
    defaults.synchronize();
    EXPECT_TRUE(defaults.waitUntilWritten());
    EXPECT_TRUE(UserDefaults(path).boolForKey("AutoSaveEnabled"));
}

TEST(UserDefaultsTest, StandardDefaultsLiveUnderLibraryPreferencesOfTheCurrentHome) {
    std::string firstHome;
    {
        TestEnvironment env;
        // The home of this first environment is kept for comparing paths while it is live.
        firstHome = platform::Folders::homeFolder();
        auto& defaults = UserDefaults::standardUserDefaults();
        EXPECT_EQ(fs::path(defaults.filePath()).parent_path(),
                  fs::path(firstHome) / "Library" / "Preferences");
        defaults.setBool(true, "AutoSaveEnabled");
        defaults.synchronize();
        // The standard object's write runs on the environment's queues, so the file appears only
        // once they are run until idle.
        env.runUntilIdle();
        EXPECT_TRUE(fs::exists(defaults.filePath()));
    }
    // A new home starts without the former home's values.
    TestEnvironment env;
    // Under the new environment the key reads as unset, so the first home's write is not seen.
    EXPECT_FALSE(UserDefaults::standardUserDefaults().objectForKey("AutoSaveEnabled").has_value());
}

TEST(UserDefaultsTest, SafeFromSeveralThreadsAtOnce) {
    TemporaryFolder folder;
    UserDefaults defaults(folder.path() + "/d.plist");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Each thread writes its own key and reads its neighbour's, so reads and writes of
        // different keys overlap across the four threads.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                defaults.setInteger(i, "k" + std::to_string(t));
                (void)defaults.integerForKey("k" + std::to_string((t + 1) % 4));
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < 4; ++t) {
        // Each thread's last write was 199, the final value of i, and no other thread writes that
        // key.
        EXPECT_EQ(defaults.integerForKey("k" + std::to_string(t)), 199);
    }
}

namespace {

// The flushes of a file written atomically: its temporary file, one a write.
std::size_t writesOf(const testing_support::SyncRecorder& recorder, const std::string& path) {
    std::size_t writes = 0;
    for (const std::string& flushed : recorder.paths()) {
        // rfind at position 0 is a prefix test. A flushed path counts when it begins with the
        // file's resolved path followed by ".tmp-".
        writes += flushed.rfind(fs::weakly_canonical(path).string() + ".tmp-", 0) == 0;
    }
    return writes;
}

} // namespace

// Settings change on the interface thread, which must never wait for the
// disk: the turn's changes are written once, from a copy, on a queue.
TEST(UserDefaultsTest, ATurnsChangesAreOneWriteOffTheInterfaceThreadAndReadBackUnchanged) {
    TestEnvironment env;
    auto& defaults = UserDefaults::standardUserDefaults();
    const std::string path = defaults.filePath();
    // Flushes are recorded from here on, including which of them ran on this thread.
    const testing_support::SyncRecorder recorder;
    for (int i = 0; i < 12; ++i) {
        defaults.setInteger(i, "Setting" + std::to_string(i));
        defaults.synchronize();
        // Twelve set-and-synchronize rounds in one turn still leave each change readable at once
        // from memory.
        EXPECT_EQ(defaults.integerForKey("Setting" + std::to_string(i)), i) << "seen at once";
    }
    // The copy waits for the end of the turn, which may bring more changes.
    platform::Dispatch::waitUntilQueuesIdle();
    // Draining the queues does not write the file, so the four changes below can join the same
    // write.
    EXPECT_FALSE(fs::exists(path));
    defaults.setString("last", "Text");
    defaults.setDouble(0.1, "Real");
    defaults.setData(DefaultsData{0, 255}, "Blob");
    defaults.setStringArray({"", "b"}, "List");
    defaults.synchronize();
    // Ending the turn lets the single write run with all sixteen changes.
    env.runUntilIdle();

    // No flush ran on the thread that made the recorder, which is this test's thread.
    EXPECT_EQ(recorder.pathsOnRecordingThread(), std::vector<std::string>{});
    // Sixteen changes across thirteen synchronize() calls made exactly one temporary-file flush.
    EXPECT_EQ(writesOf(recorder, path), 1u);
    UserDefaults reread(path);
    for (int i = 0; i < 12; ++i) {
        // i * 1LL makes the expected value a long long, the kind setInteger stores.
        EXPECT_EQ(reread.objectForKey("Setting" + std::to_string(i)), platform::DefaultsValue(i * 1LL));
    }
    EXPECT_EQ(reread.objectForKey("Text"), platform::DefaultsValue(std::string("last")));
    EXPECT_EQ(reread.objectForKey("Real"), platform::DefaultsValue(0.1));
    EXPECT_EQ(reread.objectForKey("Blob"), platform::DefaultsValue(DefaultsData{0, 255}));
    EXPECT_EQ(reread.objectForKey("List"), platform::DefaultsValue(std::vector<std::string>{"", "b"}));

    // A later turn's change is a write of its own; a synchronize() with
    // nothing changed is none.
    defaults.setBool(true, "Later");
    defaults.synchronize();
    env.runUntilIdle();
    // This synchronize() follows no change, so the count reaches only 2.
    defaults.synchronize();
    env.runUntilIdle();
    EXPECT_EQ(writesOf(recorder, path), 2u);
    EXPECT_TRUE(UserDefaults(path).boolForKey("Later"));
    EXPECT_EQ(recorder.pathsOnRecordingThread(), std::vector<std::string>{});
}

// A failed write keeps the changes pending: the next synchronize() writes them.
TEST(UserDefaultsTest, AFailedWriteIsTriedAgainAtTheNextSynchronize) {
    TemporaryFolder folder;
    const std::string blocker = folder.path() + "/Preferences";
    const std::string path = blocker + "/d.plist";
    // A plain file named Preferences sits where the plist's folder must be, so the write cannot
    // make that folder.
    std::ofstream(blocker) << "a file where the folder should be";
    platform::LogCapture capture;
    UserDefaults defaults(path);
    defaults.setBool(true, "Kept");
    defaults.synchronize();
    // The failed write returns false and logs the full path.
    EXPECT_FALSE(defaults.waitUntilWritten());
    EXPECT_TRUE(capture.contains("User defaults could not be written to " + path));
    // With the blocking file gone, the next synchronize() writes the change that is still pending.
    fs::remove(blocker);
    defaults.synchronize();
    EXPECT_TRUE(defaults.waitUntilWritten());
    EXPECT_TRUE(UserDefaults(path).boolForKey("Kept"));
}

// What is still pending when the process exits reaches the file: the exit
// hook queues it and the pool writes it as it drains. Runs in a fresh child
// process (threadsafe death-test style).
TEST(UserDefaultsDeathTest, PendingChangesReachTheFileAtExit) {
    // The threadsafe style runs the test binary again in the child rather than forking mid-test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs this test again from the start; it writes where the parent looks.
    const testing_support::FolderSharedWithChild shared("SCRIBORA_DEFAULTS_EXIT_HOME");
    const std::string& home = shared.path();
    const std::string path = home + "/Library/Preferences/scribora.plist";
    // The child exits with 0 only when the file is still absent at the exit call, so a file found
    // afterwards must have been written during exit.
    EXPECT_EXIT(
        {
            platform::Folders::setHome(home);
            platform::Folders::createAll();
            TestEnvironment env;
            auto& defaults = UserDefaults::standardUserDefaults();
            defaults.setBool(true, "SetJustBeforeTheExit");
            // On the interface thread: its write waits for a turn that never comes.
            defaults.synchronize();
            std::exit(fs::exists(path) ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
    // This read happens in the parent, after the child has ended.
    EXPECT_TRUE(UserDefaults(path).boolForKey("SetJustBeforeTheExit"));
}
