#include "platform/services/UrlOpener.h"
#include "tests/support/TestEnvironment.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

using namespace platform;

namespace {

// Puts a stand-in xdg-open first on PATH that writes each argument it gets on
// a line of its own.
class FakeXdgOpen {
public:
    FakeXdgOpen() {
        const std::string script = folder_.path() + "/xdg-open";
        std::ofstream(script)
            << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args.tmp\"\n"
               "mv \"$0.args.tmp\" \"$0.args\"\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        const char* path = std::getenv("PATH");
        savedPath_ = path ? path : "";
        ::setenv("PATH", (folder_.path() + ":" + savedPath_).c_str(), 1);
    }
    ~FakeXdgOpen() { ::setenv("PATH", savedPath_.c_str(), 1); }

    // The arguments it was run with, once it has run.
    std::string arguments() const {
        const std::string file = folder_.path() + "/xdg-open.args";
        for (int i = 0; i < 500 && !std::filesystem::exists(file); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool ran() const { return std::filesystem::exists(folder_.path() + "/xdg-open.args"); }

private:
    testing_support::TemporaryFolder folder_;
    std::string savedPath_;
};

} // namespace

TEST(UrlOpenerTest, AUrlReachesXdgOpenAsOneArgumentWithoutAShell) {
    FakeXdgOpen xdg;
    DesktopUrlOpener opener;
    ASSERT_TRUE(opener.open("https://example.test/a?b=1&c=$(touch%20x);d"));
    EXPECT_EQ(xdg.arguments(), "https://example.test/a?b=1&c=$(touch%20x);d\n");
}

TEST(UrlOpenerTest, WhatIsNotAnAbsoluteUrlIsNeverRun) {
    FakeXdgOpen xdg;
    DesktopUrlOpener opener;
    for (const char* url : {"", "--help", "-x", "just words", "relative/path"}) {
        EXPECT_FALSE(opener.open(url)) << url;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(xdg.ran());
}

TEST(UrlOpenerTest, TheSharedOpenerCanBeReplacedAndPutBack) {
    auto recorder = std::make_shared<RecordingUrlOpener>();
    recorder->answer = false;
    recorder->schemes = {"twitter"};
    UrlOpener::setShared(recorder);
    EXPECT_FALSE(UrlOpener::shared().open("https://a.test/"));
    EXPECT_TRUE(UrlOpener::shared().canOpenScheme("twitter"));
    EXPECT_FALSE(UrlOpener::shared().canOpenScheme("mailto"));
    EXPECT_EQ(recorder->opened, std::vector<std::string>{"https://a.test/"});
    UrlOpener::setShared(nullptr);
    EXPECT_NE(dynamic_cast<DesktopUrlOpener*>(&UrlOpener::shared()), nullptr);
}
