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

// Puts a stand-in xdg-open first on PATH that adds each argument it gets, on
// a line of its own, to a record of its runs.
class FakeXdgOpen {
public:
    FakeXdgOpen() {
        const std::string script = folder_.path() + "/xdg-open";
        std::ofstream(script)
            << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"$0.runs\"\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        const char* path = std::getenv("PATH");
        savedPath_ = path ? path : "";
        ::setenv("PATH", (folder_.path() + ":" + savedPath_).c_str(), 1);
    }
    ~FakeXdgOpen() { ::setenv("PATH", savedPath_.c_str(), 1); }

    // The record of its runs once a run with `last` has been recorded (at
    // most 5 s on); what there is then otherwise.
    std::string runsUntil(const std::string& last) const {
        std::string text;
        for (int i = 0; i < 500; ++i) {
            std::ifstream in(folder_.path() + "/xdg-open.runs");
            std::stringstream read;
            read << in.rdbuf();
            text = read.str();
            if (text.find(last + "\n") != std::string::npos) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return text;
    }

private:
    testing_support::TemporaryFolder folder_;
    std::string savedPath_;
};

} // namespace

TEST(UrlOpenerTest, AUrlReachesXdgOpenAsOneArgumentWithoutAShell) {
    FakeXdgOpen xdg;
    DesktopUrlOpener opener;
    const std::string url = "https://example.test/a?b=1&c=$(touch%20x);d";
    ASSERT_TRUE(opener.open(url));
    EXPECT_EQ(xdg.runsUntil(url), url + "\n");
}

TEST(UrlOpenerTest, WhatIsNotAnAbsoluteUrlIsNeverRun) {
    FakeXdgOpen xdg;
    DesktopUrlOpener opener;
    for (const char* url : {"", "--help", "-x", "just words", "relative/path"}) {
        EXPECT_FALSE(opener.open(url)) << url;
    }
    // A run for any of them would have started before this one's.
    const std::string last = "https://example.test/last";
    ASSERT_TRUE(opener.open(last));
    EXPECT_EQ(xdg.runsUntil(last), last + "\n");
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
