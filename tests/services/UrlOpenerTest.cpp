#include "platform/services/UrlOpener.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/TestEnvironment.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <thread>
#include <vector>

using namespace platform;

namespace {

// Programs started, by their path: the test binary's own posix_spawn stands in
// front of the C library's.
std::atomic<int> gOpenersSpawned{0};

} // namespace

extern "C" int posix_spawn(pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions,
                           const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]) {
    if (std::string(path).ends_with("/xdg-open")) {
        ++gOpenersSpawned;
    }
    using Spawn = int (*)(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                          char* const[], char* const[]);
    static const auto real = reinterpret_cast<Spawn>(::dlsym(RTLD_NEXT, "posix_spawn"));
    return real(pid, path, actions, attributes, argv, envp);
}

namespace {

// Puts stand-ins for xdg-open and xdg-mime first on PATH. xdg-open adds each
// argument it gets, on a line of its own, to a record of its runs, then runs
// `openTail` (its exit); xdg-mime runs `mimeBody`.
class FakeXdgTools {
public:
    explicit FakeXdgTools(const std::string& openTail = "exit 0", const std::string& mimeBody = "exit 0") {
        write("xdg-open",
              "for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"$0.runs\"\n" + openTail + "\n");
        write("xdg-mime", mimeBody + "\n");
        const char* path = std::getenv("PATH");
        savedPath_ = path ? path : "";
        ::setenv("PATH", (folder_.path() + ":" + savedPath_).c_str(), 1);
    }
    ~FakeXdgTools() { ::setenv("PATH", savedPath_.c_str(), 1); }

    std::string path(const std::string& name) const { return folder_.path() + "/" + name; }

    std::string runs() const {
        std::ifstream in(folder_.path() + "/xdg-open.runs");
        std::stringstream read;
        read << in.rdbuf();
        return read.str();
    }

private:
    void write(const std::string& name, const std::string& body) {
        const std::string script = folder_.path() + "/" + name;
        std::ofstream(script) << "#!/bin/sh\n" << body;
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }

    testing_support::TemporaryFolder folder_;
    std::string savedPath_;
};

// Polls until `done` holds (at most 10 s); whether it did.
bool waitUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

// Runs the main loop until `answer` is set (at most 10 s).
template <typename T> void waitFor(testing_support::TestEnvironment& env, const std::optional<T>& answer) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!answer && std::chrono::steady_clock::now() < deadline) {
        env.runUntilIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace

TEST(UrlOpenerTest, TheOutcomeIsXdgOpensExitLearnedLaterAndAUrlIsOneArgumentWithoutAShell) {
    testing_support::TestEnvironment env;
    struct Case {
        const char* name;
        const char* tail;
        bool opened;
    };
    const Case cases[] = {
        {"opened", "exit 0", true},
        {"no browser", "exit 3", false},
        {"a failure after a moment", "sleep 0.2; exit 4", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeXdgTools xdg(c.tail);
        DesktopUrlOpener opener;
        const std::string url = "https://example.test/a?b=1&c=$(touch%20x);d";
        std::optional<bool> opened;
        opener.open(url, [&opened](bool result) { opened = result; });
        EXPECT_FALSE(opened) << "never inside the call";
        waitFor(env, opened);
        EXPECT_EQ(opened, std::optional<bool>(c.opened));
        EXPECT_EQ(xdg.runs(), url + "\n");
    }
}

TEST(UrlOpenerTest, AnOpenerStillRunningAfterTheGraceTimeCountsAsOpened) {
    testing_support::TestEnvironment env;
    // It stays, as xdg-open does while the browser it started runs, until
    // the test lets it fail.
    FakeXdgTools xdg(R"(while [ ! -f "$0.release" ]; do sleep 0.02; done; exit 3)");
    DesktopUrlOpener opener;
    std::vector<bool> answers;
    opener.open("https://example.test/", [&answers](bool result) { answers.push_back(result); });
    env.advance(DesktopUrlOpener::kStillRunningMeansOpened - 1);
    EXPECT_TRUE(answers.empty());
    env.advance(1);
    EXPECT_EQ(answers, std::vector<bool>{true});

    // Its late exit changes nothing: one answer per open.
    std::ofstream(xdg.path("xdg-open.release")) << "";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!RunLoop::main().hasPostedTasks() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    env.runUntilIdle();
    EXPECT_EQ(answers, std::vector<bool>{true});
}

// The waiter of an xdg-open that stays after its answer (as while the browser
// it started runs) stops at quit, and never reaches a main loop that is gone.
TEST(UrlOpenerTest, AWaiterLeftRunningStopsAtQuitAndNeverReachesAGoneMainLoop) {
    for (const bool loopGone : {false, true}) {
        SCOPED_TRACE(loopGone ? "the main loop gone" : "quit");
        FakeXdgTools xdg(R"(while [ ! -f "$0.release" ]; do sleep 0.02; done; : > "$0.ended"; exit 3)");
        std::optional<testing_support::TestEnvironment> env(std::in_place);
        DesktopUrlOpener opener;
        std::vector<bool> answers;
        opener.open("https://example.test/", [&answers](bool result) { answers.push_back(result); });
        env->advance(DesktopUrlOpener::kStillRunningMeansOpened);
        ASSERT_EQ(answers, std::vector<bool>{true});
        if (loopGone) {
            env.reset();
            RunLoop::removeMain();
        } else {
            Dispatch::setWaitingThreadsStopped(true);
        }
        std::ofstream(xdg.path("xdg-open.release")) << "";
        EXPECT_TRUE(waitUntil([&] { return std::filesystem::exists(xdg.path("xdg-open.ended")); }));
        // A waiter still looking would see the exit within a few of its looks.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_TRUE(waitUntil([] { return Dispatch::pendingCount() == 0; }));
        if (!loopGone) {
            EXPECT_FALSE(env->loop().hasPostedTasks());
            Dispatch::setWaitingThreadsStopped(false);
        }
    }
    testing_support::TestEnvironment after; // a main loop again, for what follows
}

// Only so many xdg-open programs are waited for at once: past that a link is
// refused (its address is then shown to copy) and nothing more is started.
TEST(UrlOpenerTest, PastTheWatchedOpenersALinkIsRefused) {
    testing_support::TestEnvironment env;
    FakeXdgTools xdg(R"(while [ ! -f "$0.release" ]; do sleep 0.02; done; exit 0)");
    DesktopUrlOpener opener;
    std::vector<bool> answers;
    for (std::size_t i = 0; i < DesktopUrlOpener::kMaxWatchedOpeners; ++i) {
        opener.open("https://example.test/" + std::to_string(i),
                    [&answers](bool result) { answers.push_back(result); });
    }
    std::optional<bool> refused;
    opener.open("https://example.test/more", [&refused](bool result) { refused = result; });
    env.runUntilIdle();
    EXPECT_EQ(refused, std::optional<bool>(false));

    std::ofstream(xdg.path("xdg-open.release")) << "";
    EXPECT_TRUE(waitUntil([&] {
        env.runUntilIdle();
        return answers.size() == DesktopUrlOpener::kMaxWatchedOpeners;
    }));
    EXPECT_EQ(answers, std::vector<bool>(DesktopUrlOpener::kMaxWatchedOpeners, true));
    EXPECT_EQ(xdg.runs().find("/more"), std::string::npos);
}

// With no waiting thread to be had, a link is refused before xdg-open starts:
// no thread would reap it, and the interface thread never waits for one.
TEST(UrlOpenerTest, WithoutAWaitingThreadToBeHadALinkIsRefusedBeforeAnythingStarts) {
    testing_support::TestEnvironment env;
    FakeXdgTools xdg;
    std::atomic<bool> release{false};
    for (std::size_t i = 0; i < Dispatch::kMaxWaitingThreads + Dispatch::kMaxWaitingStarts; ++i) {
        ASSERT_TRUE(Dispatch::startWaitingThread([&release] {
            while (!release) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }));
    }
    const int spawnedBefore = gOpenersSpawned;
    DesktopUrlOpener opener;
    std::optional<bool> opened;
    opener.open("https://example.test/full", [&opened](bool result) { opened = result; });
    EXPECT_TRUE(waitUntil([&] {
        env.loop().runDue();
        return opened.has_value();
    }));
    EXPECT_EQ(opened, std::optional<bool>(false));
    EXPECT_EQ(gOpenersSpawned, spawnedBefore);
    release = true;
    EXPECT_TRUE(waitUntil([] { return Dispatch::pendingCount() == 0; }));
}

TEST(UrlOpenerTest, WhatIsNotAnAbsoluteUrlIsNeverRun) {
    testing_support::TestEnvironment env;
    FakeXdgTools xdg;
    DesktopUrlOpener opener;
    for (const char* url : {"", "--help", "-x", "just words", "relative/path"}) {
        std::optional<bool> opened;
        opener.open(url, [&opened](bool result) { opened = result; });
        env.runUntilIdle();
        EXPECT_EQ(opened, std::optional<bool>(false)) << url;
    }
    // A run for any of them would have started before this one's.
    const std::string last = "https://example.test/last";
    std::optional<bool> opened;
    opener.open(last, [&opened](bool result) { opened = result; });
    waitFor(env, opened);
    EXPECT_EQ(xdg.runs(), last + "\n");
}

TEST(UrlOpenerTest, ASchemesHandlerIsAskedOffTheInterfaceThread) {
    testing_support::TestEnvironment env;
    struct Case {
        const char* name;
        const char* mime;
        const char* scheme;
        bool canOpen;
    };
    const Case cases[] = {
        {"a handler", R"(test "$3" = x-scheme-handler/twitter && echo twitter.desktop)", "twitter", true},
        {"no handler", "echo", "twitter", false},
        {"xdg-mime fails", "echo x.desktop; exit 1", "twitter", false},
        {"not a scheme name", "echo x.desktop", "a b", false},
        {"a stalled query", "exec sleep 30", "twitter", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeXdgTools xdg("exit 0", c.mime);
        DesktopUrlOpener opener;
        std::optional<bool> answer;
        const auto asked = std::chrono::steady_clock::now();
        opener.canOpenScheme(c.scheme, [&answer](bool canOpen) { answer = canOpen; });
        EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(500));
        EXPECT_FALSE(answer) << "never inside the call";
        waitFor(env, answer);
        EXPECT_EQ(answer, std::optional<bool>(c.canOpen));
    }
}

// Only so many handler queries run at once: past that one is answered at
// once without a handler, and starts no program.
TEST(UrlOpenerTest, PastTheRunningHandlerQueriesOneIsAnsweredWithoutAHandler) {
    testing_support::TestEnvironment env;
    FakeXdgTools xdg("exit 0", R"(echo run >> "$0.runs"
while [ ! -f "$0.release" ]; do sleep 0.02; done; echo twitter.desktop)");
    DesktopUrlOpener opener;
    std::vector<bool> answers;
    for (std::size_t i = 0; i < DesktopUrlOpener::kMaxSchemeQueries; ++i) {
        opener.canOpenScheme("twitter", [&answers](bool canOpen) { answers.push_back(canOpen); });
    }
    std::optional<bool> refused;
    opener.canOpenScheme("twitter", [&refused](bool canOpen) { refused = canOpen; });
    EXPECT_TRUE(waitUntil([&] {
        env.loop().runDue();
        return refused.has_value();
    }));
    EXPECT_EQ(refused, std::optional<bool>(false));
    EXPECT_TRUE(answers.empty()) << "the others still run";

    std::ofstream(xdg.path("xdg-mime.release")) << "";
    env.runUntilIdle();
    EXPECT_EQ(answers.size(), DesktopUrlOpener::kMaxSchemeQueries);
    std::ifstream runs(xdg.path("xdg-mime.runs"));
    std::size_t started = 0;
    for (std::string line; std::getline(runs, line);) {
        ++started;
    }
    EXPECT_EQ(started, DesktopUrlOpener::kMaxSchemeQueries);
}

TEST(UrlOpenerTest, TheSharedOpenerCanBeReplacedAndPutBack) {
    testing_support::TestEnvironment env;
    auto recorder = std::make_shared<RecordingUrlOpener>();
    recorder->answer = false;
    recorder->schemes = {"twitter"};
    UrlOpener::setShared(recorder);
    std::vector<bool> answers;
    UrlOpener::shared().open("https://a.test/", [&answers](bool opened) { answers.push_back(opened); });
    UrlOpener::shared().canOpenScheme("twitter", [&answers](bool can) { answers.push_back(can); });
    UrlOpener::shared().canOpenScheme("mailto", [&answers](bool can) { answers.push_back(can); });
    EXPECT_TRUE(answers.empty()) << "the recording opener answers late too";
    env.runUntilIdle();
    EXPECT_EQ(answers, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(recorder->opened, std::vector<std::string>{"https://a.test/"});
    UrlOpener::setShared(nullptr);
    EXPECT_NE(dynamic_cast<DesktopUrlOpener*>(&UrlOpener::shared()), nullptr);
}
