// The model sits below every screen: it reports through notifications and
// handlers, and shows nothing itself, so none of its files may include the
// view layer.

#include "tests/support/TestEnvironment.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// Every .h and .cpp under the model folder is scanned, however deep, and all offending lines are
// gathered before the check, so a single run lists every include of the view layer rather than
// only the first.
TEST(ModelLayeringTest, NoModelFileIncludesTheViewLayer) {
    const fs::path model = fs::path(testing_support::sourceDir()) / "model";
    ASSERT_TRUE(fs::is_directory(model)) << model;
    // Matches an include directive with optional spaces around the '#' whose quoted or angled path
    // contains "platform/ui/" anywhere; a line that starts with // does not match, because of the
    // ^\s* anchor.
    const std::regex viewInclude(R"(^\s*#\s*include\s*["<][^">]*platform/ui/)");
    std::vector<std::string> offending;
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(model)) {
        const auto extension = entry.path().extension();
        if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) {
            continue;
        }
        ++files;
        std::ifstream in(entry.path());
        int number = 0;
        for (std::string line; std::getline(in, line);) {
            ++number;
            if (std::regex_search(line, viewInclude)) {
                offending.push_back(fs::relative(entry.path(), model.parent_path()).string() + ":" +
                                    std::to_string(number) + ": " + line);
            }
        }
    }
    // Keeps the empty result meaningful: a wrong source folder or a walk that finds almost nothing
    // fails here instead of passing silently.
    EXPECT_GT(files, 10u);
    EXPECT_EQ(offending, std::vector<std::string>{}) << "move the view code up to the layer that shows it";
}
