/*
 * Tests for picturesLocation, which takes the pictures folder from XDG_PICTURES_DIR, then from the
 * XDG_PICTURES_DIR line of user-dirs.dirs in the config home, then from Pictures under HOME,
 * ignoring relative values. A table of cases drives the test. For each case it rewrites
 * user-dirs.dirs in a temporary config folder and sets HOME, XDG_CONFIG_HOME and XDG_PICTURES_DIR
 * through scoped guards, which restore the previous values when the iteration ends. "@" in a case
 * stands for the temporary folder, so absolute paths can be written without knowing that folder in
 * advance.
 */
#include "platform/foundation/PicturesLocation.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Sets a variable (or unsets it for none) while it lives.
class ScopedVariable {
public:
    // The current value, or its absence, is saved before setting, so the destructor restores it
    // exactly, unsetting a variable that was unset before.
    ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        set(value);
    }
    ~ScopedVariable() { set(old_); }

private:
    // nullopt unsets the variable; the overwrite flag 1 replaces any existing value.
    void set(const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name_, value->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    const char* name_;
    // Empty when the variable was unset at construction.
    std::optional<std::string> old_;
};

struct Case {
    const char* what;
    std::optional<std::string> variable; // XDG_PICTURES_DIR; "@" stands for the temporary folder
    std::optional<std::string> userDirs; // the line's value in user-dirs.dirs
    bool relativeConfigHome;             // XDG_CONFIG_HOME relative to the working folder: not read
    bool withHome;                       // HOME set
    std::optional<std::string> expected; // "@" as above
};

TEST(PicturesLocationTest, TheVariableThenTheUserDirsThenPicturesUnderTheHomeAndRelativeValuesAreIgnored) {
    // Examples: "$HOME/" names the home itself and falls back to @/home/Pictures; with no HOME a
    // relative variable gives no result, but an absolute variable is still returned.
    const Case cases[] = {
        {"an absolute variable", "@/mine", "$HOME/Bilder", false, true, "@/mine"},
        {"a relative variable", "homes/d/Pictures", std::nullopt, false, true, "@/home/Pictures"},
        {"a relative variable, the user's folder", "homes/d/Pictures", "$HOME/Bilder", false, true,
         "@/home/Bilder"},
        {"the user's folder under the home", std::nullopt, "$HOME/Bilder", false, true, "@/home/Bilder"},
        {"the user's absolute folder", std::nullopt, "@/pics", false, true, "@/pics"},
        {"a relative folder in user-dirs", std::nullopt, "Bilder", false, true, "@/home/Pictures"},
        {"the home as pictures folder", std::nullopt, "$HOME/", false, true, "@/home/Pictures"},
        {"a relative config home", std::nullopt, "$HOME/Bilder", true, true, "@/home/Pictures"},
        {"no home", "relative", std::nullopt, false, false, std::nullopt},
        {"no home, an absolute variable", "@/mine", std::nullopt, false, false, "@/mine"},
    };
    testing_support::TemporaryFolder folder;
    const auto resolve = [&](const std::optional<std::string>& value) -> std::optional<std::string> {
        // rfind at position 0 tests for an "@" prefix: "@/pics" becomes the folder path followed
        // by "/pics", while "Bilder" or "$HOME/Bilder" pass through unchanged.
        if (!value || value->rfind("@", 0) != 0) {
            return value;
        }
        return folder.path() + value->substr(1);
    };
    const std::string home = folder.path() + "/home";
    const std::string config = folder.path() + "/config";
    // Only the config folder is created; the home folder never exists on disk.
    fs::create_directories(config);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        {
            // The inner block closes and flushes the file before picturesLocation reads it; trunc
            // drops the previous case's line, and the desktop line sits alongside the pictures
            // line.
            std::ofstream file(config + "/user-dirs.dirs", std::ios::trunc);
            file << "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n";
            if (test.userDirs) {
                file << "XDG_PICTURES_DIR=\"" << *resolve(test.userDirs) << "\"\n";
            }
        }
        // The guards are destroyed in reverse order at the end of each iteration, restoring the
        // environment before the next case.
        ScopedVariable homeVariable("HOME", test.withHome ? std::optional<std::string>(home) : std::nullopt);
        ScopedVariable configHome("XDG_CONFIG_HOME",
                                  test.relativeConfigHome ? fs::relative(config).string() : config);
        ScopedVariable pictures("XDG_PICTURES_DIR", resolve(test.variable));
        EXPECT_EQ(platform::picturesLocation(), resolve(test.expected));
    }
}

} // namespace
