/*
 * Tests resource lookup in the application bundle: first in the bundle the build makes, then in a
 * temporary folder set as the main bundle path. There, lookups by name, type and subfolder must
 * give exact paths, and names that point outside the folder give nothing. The last test writes an
 * Info.plist through Plist and reads its keys back through objectForInfoDictionaryKey. Each test
 * builds a TestEnvironment first, and setMainBundlePath is called before mainBundle so the lookup
 * sees the chosen folder.
 */
#include "platform/foundation/Bundle.h"
#include "tests/support/TestEnvironment.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

using platform::Bundle;
using platform::Plist;
using platform::PlistFormat;
using platform::PlistValue;
using testing_support::TemporaryFolder;
using testing_support::TestEnvironment;

namespace fs = std::filesystem;

// What the program looks up at run time is in the bundle the build makes.
TEST(BundleTest, TheBuiltBundleHoldsWhatTheProgramLooksUp) {
    TestEnvironment env;
    const auto& bundle = Bundle::mainBundle();
    for (const auto& [name, type] :
         std::vector<std::pair<std::string, std::string>>{{"SimpleVertex", "glsl"},
                                                          {"SimpleFragment", "glsl"},
                                                          {"InAppsList", "plist"},
                                                          {"01_Basic", "zip"},
                                                          {"15_Music Extra_thumbs", "zip"},
                                                          {"logoSplash", "png"}}) {
        // pathForResource answers with an optional path; ASSERT stops the loop at the first
        // missing resource, so file_size is never called on an empty optional.
        const auto path = bundle.pathForResource(name, type);
        ASSERT_TRUE(path) << name << "." << type;
        EXPECT_GT(fs::file_size(*path), 0u) << *path;
    }
}

TEST(BundleTest, FindsResourcesByNameAndTypeAndOnlyInsideTheBundle) {
    TestEnvironment env;
    TemporaryFolder folder;
    fs::create_directories(folder.path() + "/bundle/shaders");
    fs::create_directories(folder.path() + "/bundle/packs");
    for (const char* name :
         {"logoSplash.png", "shaders/SimpleVertex.glsl", "packs/01_Basic.zip", "About_p.html"}) {
        // Each file holds one byte; the temporary stream closes at the end of the statement, so
        // the file is complete before any lookup.
        std::ofstream(folder.path() + "/bundle/" + name) << "x";
    }
    // A file beside the bundle folder, not inside it: the ".." and absolute-path cases below must
    // not reach it.
    std::ofstream(folder.path() + "/secret.txt") << "outside";
    Bundle::setMainBundlePath(folder.path() + "/bundle");
    const auto& bundle = Bundle::mainBundle();
    const std::string root = folder.path() + "/bundle/";

    struct Case {
        std::string name, type, directory;
        std::optional<std::string> found;
    };
    // The type may be given with or without a leading dot, or be part of the name; an empty
    // directory still finds a file in a subfolder; a folder, an empty name, a name or directory
    // with "..", and an absolute path all give nullopt.
    const Case cases[] = {
        {"logoSplash", "png", "", root + "logoSplash.png"},
        {"logoSplash.png", "", "", root + "logoSplash.png"},
        {"logoSplash", ".png", "", root + "logoSplash.png"},
        {"SimpleVertex", "glsl", "shaders", root + "shaders/SimpleVertex.glsl"},
        // Grouped resources are found by name alone.
        {"SimpleVertex", "glsl", "", root + "shaders/SimpleVertex.glsl"},
        {"01_Basic", "zip", "", root + "packs/01_Basic.zip"},
        {"About_p.html", "", "", root + "About_p.html"},
        {"logoSplash", "jpg", "", std::nullopt},
        {"shaders", "", "", std::nullopt},
        {"", "png", "", std::nullopt},
        {"../secret", "txt", "", std::nullopt},
        {"secret", "txt", "..", std::nullopt},
        {"/etc/passwd", "", "", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bundle.pathForResource(c.name, c.type, c.directory), c.found) << c.name << "." << c.type;
    }
}

TEST(BundleTest, ReadsTheInfoDictionary) {
    TestEnvironment env;
    TemporaryFolder folder;
    Bundle::setMainBundlePath(folder.path());
    // With no Info.plist yet the key is absent; after the file is written, the same bundle finds
    // it, so the dictionary is read after the first lookup too.
    EXPECT_EQ(Bundle::mainBundle().objectForInfoDictionaryKey("CFBundleVersion"), std::nullopt);
    PlistValue info = PlistValue::dictionary();
    info.set("CFBundleIdentifier", "com.zentrik.scribora");
    info.set("CFBundleVersion", "1.4");
    ASSERT_TRUE(Plist::writeFile(info, folder.path() + "/Info.plist", PlistFormat::Xml));
    auto version = Bundle::mainBundle().objectForInfoDictionaryKey("CFBundleVersion");
    ASSERT_TRUE(version.has_value());
    EXPECT_EQ(version->asString(), "1.4");
    EXPECT_EQ(Bundle::mainBundle().objectForInfoDictionaryKey("Missing"), std::nullopt);
}
