#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/Log.h"
#include "tests/support/TestEnvironment.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

using platform::DefaultsData;
using platform::UserDefaults;
using testing_support::TemporaryFolder;
using testing_support::TestEnvironment;

namespace fs = std::filesystem;

TEST(UserDefaultsTest, MissingKeysReadAsNoZeroAndNone) {
    TestEnvironment env;
    auto& defaults = UserDefaults::standardUserDefaults();
    EXPECT_FALSE(defaults.boolForKey("AutoSaveEnabled"));
    EXPECT_EQ(defaults.integerForKey("Sharer0"), 0);
    EXPECT_EQ(defaults.doubleForKey("x.p_dateUpdate"), 0.0);
    EXPECT_EQ(defaults.stringForKey("name"), std::nullopt);
    EXPECT_TRUE(defaults.stringArrayForKey("list").empty());
    EXPECT_EQ(defaults.dataForKey("blob"), std::nullopt);
    EXPECT_EQ(defaults.objectForKey("AutoSaveEnabled"), std::nullopt);
}

TEST(UserDefaultsTest, EveryKindSurvivesSynchronizeAndANewLaunch) {
    TemporaryFolder folder;
    const std::string path = folder.path() + "/Preferences/defaults.plist";
    {
        UserDefaults defaults(path);
        defaults.setBool(true, "AutoSaveEnabled");
        defaults.setBool(false, "Sharer3");
        defaults.setInteger(-7, "CountSegmentValue");
        defaults.setInteger(1LL << 40, "Big");
        defaults.setDouble(1355390700.25, "http://h/about.html.p_dateUpdate");
        defaults.setString("Grüße", "Text");
        defaults.setStringArray({"a", "", "c"}, "List");
        defaults.setData(DefaultsData{0, 1, 255}, "Blob");
        defaults.setInteger(5, "Removed");
        defaults.removeObjectForKey("Removed");
        ASSERT_TRUE(defaults.synchronize());
    }
    UserDefaults reread(path);
    EXPECT_TRUE(reread.boolForKey("AutoSaveEnabled"));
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
    struct Case {
        platform::DefaultsValue stored;
        bool asBool;
        long long asInteger;
        double asDouble;
        std::optional<std::string> asString;
    };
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
        defaults.setObject(c.stored, "key");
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
    UserDefaults defaults(path);
    EXPECT_FALSE(defaults.boolForKey("AutoSaveEnabled"));
    EXPECT_TRUE(capture.contains("User defaults could not be read"));
    EXPECT_TRUE(fs::exists(path + ".damaged"));
    defaults.setBool(true, "AutoSaveEnabled");
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_TRUE(UserDefaults(path).boolForKey("AutoSaveEnabled"));
}

TEST(UserDefaultsTest, StandardDefaultsLiveUnderLibraryPreferencesOfTheCurrentHome) {
    std::string firstHome;
    {
        TestEnvironment env;
        firstHome = platform::Folders::homeFolder();
        auto& defaults = UserDefaults::standardUserDefaults();
        EXPECT_EQ(fs::path(defaults.filePath()).parent_path(),
                  fs::path(firstHome) / "Library" / "Preferences");
        defaults.setBool(true, "AutoSaveEnabled");
        ASSERT_TRUE(defaults.synchronize());
        EXPECT_TRUE(fs::exists(defaults.filePath()));
    }
    // A new home starts without the former home's values.
    TestEnvironment env;
    EXPECT_FALSE(UserDefaults::standardUserDefaults().objectForKey("AutoSaveEnabled").has_value());
}

TEST(UserDefaultsTest, SafeFromSeveralThreadsAtOnce) {
    TemporaryFolder folder;
    UserDefaults defaults(folder.path() + "/d.plist");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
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
        EXPECT_EQ(defaults.integerForKey("k" + std::to_string(t)), 199);
    }
}
