/*
 * Checks the crash reporter across two processes. A death-test child enables it and raises
 * SIGSEGV, and the parent then reads the report the child left in reportsFolder. Enabling the
 * reporter again in the parent tells the delegate about the earlier crash once and turns the
 * .crash file into a .report file. A second enable tells it nothing more.
 */
#include "platform/services/CrashReporter.h"

#include "platform/foundation/Folders.h"
#include "tests/support/TestEnvironment.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using platform::CrashReporter;
namespace fs = std::filesystem;

namespace {

// Lists the files directly inside folder whose extension, dot included, matches; a missing folder
// yields an empty list, because the error code keeps the iterator from throwing.
std::vector<fs::path> filesWithExtension(const std::string& folder, const std::string& extension) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (entry.path().extension() == extension) {
            found.push_back(entry.path());
        }
    }
    return found;
}

class LastRunDelegate : public platform::CrashReporterDelegate {
public:
    void crashReporterLastRunCrashed() override { ++told; }
    int told = 0;
};

} // namespace

TEST(CrashReporterTest, AFatalSignalLeavesAReportAndTheProcessStillDiesOfIt) {
    testing_support::TestEnvironment env;
    const std::string folder = CrashReporter::reportsFolder();
    // The child must both leave a report and end killed by SIGSEGV for the exit check to pass.
    EXPECT_EXIT(
        {
            CrashReporter::shared().enable("0123456789abcdef01234567", {});
            std::raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "");

    auto reports = filesWithExtension(folder, ".crash");
    ASSERT_EQ(reports.size(), 1u);
    std::ifstream in(reports[0]);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("Application: 0123456789abcdef01234567"), std::string::npos);
    EXPECT_NE(text.str().find("Signal: SIGSEGV"), std::string::npos);
    EXPECT_NE(text.str().find("Backtrace:\n"), std::string::npos);
    // The heading itself is 11 characters, so the text must run at least two characters past it,
    // meaning frames follow the heading.
    EXPECT_GT(text.str().size(), text.str().find("Backtrace:\n") + 12) << "the backtrace has frames";

    // The next run is told once, and the report is kept as seen.
    auto delegate = std::make_shared<LastRunDelegate>();
    CrashReporter::shared().enable("0123456789abcdef01234567", delegate);
    EXPECT_EQ(delegate->told, 1);
    EXPECT_EQ(CrashReporter::shared().reportsFromEarlierRuns(), 1);
    EXPECT_TRUE(filesWithExtension(folder, ".crash").empty());
    EXPECT_EQ(filesWithExtension(folder, ".report").size(), 1u);
    CrashReporter::shared().enable("0123456789abcdef01234567", delegate);
    EXPECT_EQ(delegate->told, 1);
}
