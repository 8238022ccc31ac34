/*
 * Checks how the shared Settings reads a JSON settings file from the home folder or a given path.
 * A missing file clears every key. Texts, numbers and flags read back as text. Empty texts, nulls,
 * lists and objects are left unset, and a file that does not parse fails the load. Each test first
 * builds a TestEnvironment, so the home that writeSettings fills belongs to that test.
 * Settings::shared() is one object across tests, so each load must replace what an earlier one
 * set. LogCapture catches the log lines, so tests can check what is reported and what is kept out
 * of it.
 */
#include "platform/foundation/Settings.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/Log.h"
#include "tests/support/TestEnvironment.h"

#include <fstream>
#include <gtest/gtest.h>
#include <optional>

using platform::Settings;
using testing_support::TestEnvironment;

namespace {
// The stream is a temporary, so it is flushed and closed before the function returns, and the load
// that follows sees the whole text.
void writeSettings(const std::string& text) {
    std::ofstream(platform::Folders::homeFolder() + "/settings.json") << text;
}
} // namespace

TEST(SettingsTest, MissingFileLeavesEveryKeyAtItsDefault) {
    TestEnvironment env;
    auto& settings = Settings::shared();
    // A key set by hand first shows that the load drops values it did not read rather than keeping
    // them.
    settings.setValues({{"stale", "value"}});
    // The fresh home has no settings.json, and the load still reports success.
    EXPECT_TRUE(settings.loadFromHome());
    EXPECT_FALSE(settings.hasKey("stale"));
    EXPECT_EQ(settings.stringForKey("packHost"), std::nullopt);
    // The two-argument form returns its fallback when the key is unset.
    EXPECT_EQ(settings.stringForKey("packHost", "127.0.0.1:8080"), "127.0.0.1:8080");
}

TEST(SettingsTest, ReadsTextsNumbersAndFlagsWithCommentsAllowed) {
    TestEnvironment env;
    // Comments appear before the object and after a value, so the reader must accept both rather
    // than fail.
    writeSettings(R"(// local test setup
{
  "packHost": "127.0.0.1:5000", // where packs come from
  "badgeAppId": 4711,
  "analyticsEnabled": false,
  "emptyOne": "",
  "nested": {"a": 1}
})");
    platform::LogCapture capture;
    auto& settings = Settings::shared();
    ASSERT_TRUE(settings.loadFromHome());
    EXPECT_EQ(settings.stringForKey("packHost"), "127.0.0.1:5000");
    // A number reads as its text, so 4711 reads as "4711", and a flag reads as "true" or "false".
    EXPECT_EQ(settings.stringForKey("badgeAppId"), "4711");
    EXPECT_EQ(settings.stringForKey("analyticsEnabled"), "false");
    // An empty text leaves the key unset, as if it were missing.
    EXPECT_FALSE(settings.hasKey("emptyOne"));
    EXPECT_FALSE(settings.hasKey("nested"));
    // The object is not kept, and the log line names its key in quotes.
    EXPECT_TRUE(capture.contains("\"nested\""));
}

// A setting of every JSON type: texts, numbers and flags read as text; a
// list or an object is left out with a log line; null is not set.
TEST(SettingsTest, EachTypeOfValueReadsAsTextOrIsLeftOut) {
    TestEnvironment env;
    const struct {
        const char* value;
        std::optional<std::string> read;
        bool logged;
    } cases[] = {
        {R"("x")", "x", false},
        {"5", "5", false},
        {"-1.5", "-1.5", false},
        {"true", "true", false},
        {"null", std::nullopt, false},
        {"[]", std::nullopt, true},
        {R"(["x"])", std::nullopt, true},
        {"{}", std::nullopt, true},
        {R"({"x": "y"})", std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Each case places one value for packHost beside a plain key. For example, 5 gives
        // {"packHost": 5, "other": "kept"}, which shows that a left-out value does not stop the
        // rest of the file from loading.
        writeSettings(std::string(R"({"packHost": )") + c.value + R"(, "other": "kept"})");
        platform::LogCapture capture;
        ASSERT_TRUE(Settings::shared().loadFromHome());
        EXPECT_EQ(Settings::shared().stringForKey("packHost"), c.read);
        EXPECT_EQ(Settings::shared().stringForKey("other"), "kept");
        // This is true only for the four list and object cases.
        EXPECT_EQ(capture.contains("\"packHost\" is not a text"), c.logged);
    }
}

TEST(SettingsTest, ADamagedFileIsReportedWithoutShowingItsContents) {
    TestEnvironment env;
    // The text ends inside a quoted value, so it cannot parse, and the value's text is there to be
    // looked for in the report.
    writeSettings(R"({"dropboxSecret": "s3cr3t-value, "packHost": )");
    platform::LogCapture capture;
    EXPECT_FALSE(Settings::shared().loadFromHome());
    EXPECT_FALSE(Settings::shared().hasKey("packHost"));
    ASSERT_FALSE(capture.lines().empty());
    // Every captured line is searched, and a failing line is printed with its expectation.
    for (const auto& line : capture.lines()) {
        EXPECT_EQ(line.find("s3cr3t"), std::string::npos) << line;
    }
}

TEST(SettingsTest, TheCommittedExampleIsReadableAndNamesThePackHost) {
    TestEnvironment env;
    auto& settings = Settings::shared();
    platform::LogCapture capture;
    // The example is loaded by path from the source tree. No log line means none of its values is
    // a list or an object.
    ASSERT_TRUE(settings.loadFile(testing_support::sourceDir() + "/settings.example.json"));
    EXPECT_TRUE(capture.lines().empty());
    // Empty example values stand for "use the default".
    EXPECT_FALSE(settings.hasKey("packHost"));
    // The raw text is read to show that the key is written in the example even though the load
    // left it unset.
    std::ifstream example(testing_support::sourceDir() + "/settings.example.json");
    std::string text((std::istreambuf_iterator<char>(example)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\"packHost\""), std::string::npos);
}
