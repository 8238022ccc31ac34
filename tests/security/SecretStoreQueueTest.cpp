// The keyring lane: answers come back on the main loop in the order the calls
// were queued, a keyring that does not answer gets a time-out answer (and its
// late one is dropped), and a full lane answers at once instead of growing.
// At quit the changes waiting reach a slow keyring, a stalled one holds the
// quit no longer than its bound, and a call still inside it as the process
// exits finds its store alive. A read whose caller gave up lets the lane go,
// and a read alone in the keyring does not hold the quit.

#include "platform/security/SecretStoreQueue.h"

#include "platform/foundation/Log.h"
#include "tests/support/StallingSecretBackend.h"
#include "tests/support/TestEnvironment.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <mutex>
#include <semaphore>
#include <thread>

using namespace platform;
using testing_support::StalledKeyring;

namespace {

struct SecretStoreQueueTest : ::testing::Test {
    // Before the environment, which may still run answers as it goes.
    std::vector<std::optional<SecretValues>> answers;
    std::vector<std::optional<SecretValues>> lateAnswers;
    testing_support::TestEnvironment env;
    SecretStoreQueue& lane = SecretStoreQueue::shared();

    ~SecretStoreQueueTest() override { lane.reopenForTests(); }

    SecretStoreQueue::Answer record() {
        return [this](std::optional<SecretValues> values) { answers.push_back(std::move(values)); };
    }
    SecretStoreQueue::Answer recordLate() {
        return [this](std::optional<SecretValues> values) { lateAnswers.push_back(std::move(values)); };
    }
};

// The file store on a slow disk: every batch of changes takes a while to
// reach it, as a background sync does on a busy machine. Its reads wait
// while the test holds them.
class SlowDiskKeyring final : public SecretBackend {
public:
    SlowDiskKeyring() : file_(makeFileSecretBackend(SecretStore::defaultFileFolder())) {}
    SecretStore::Backend kind() const override { return SecretStore::Backend::Keyring; }
    std::optional<std::string> read(std::string_view service, std::string_view key) override {
        std::unique_lock lock(mutex_);
        released_.wait(lock, [this] { return !held_; });
        return file_->read(service, key);
    }
    bool write(std::string_view service, std::string_view key, std::string_view value) override {
        return apply({{std::string(service), std::string(key), std::string(value)}}).empty();
    }
    bool remove(std::string_view service, std::string_view key) override {
        return apply({{std::string(service), std::string(key), std::nullopt}}).empty();
    }
    std::vector<std::size_t> apply(const std::vector<SecretChange>& changes) override {
        std::this_thread::sleep_for(kSync);
        std::lock_guard lock(mutex_);
        batches_.push_back(changes.size());
        return file_->apply(changes);
    }

    void hold() {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    void release() {
        std::lock_guard lock(mutex_);
        held_ = false;
        released_.notify_all();
    }
    // The size of each batch of changes it took.
    std::vector<std::size_t> batches() const {
        std::lock_guard lock(mutex_);
        return batches_;
    }

private:
    static constexpr auto kSync = std::chrono::milliseconds(100);
    std::unique_ptr<SecretBackend> file_;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool held_ = false;
    std::vector<std::size_t> batches_;
};

} // namespace

TEST_F(SecretStoreQueueTest, ReadsSeeEarlierWritesAndAnswerOnTheMainLoop) {
    lane.write("service", "a", "1");
    lane.write("service", "b", "2");
    lane.remove("service", "b");
    lane.read("service", {"a", "b", "c"}, record());
    EXPECT_TRUE(answers.empty()) << "the answer comes through the main loop";
    env.runUntilIdle();
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_TRUE(answers[0]);
    EXPECT_EQ(*answers[0], (SecretValues{{"a", "1"}}));
}

TEST_F(SecretStoreQueueTest, AKeyringThatDoesNotAnswerGetsTheTimeOutAnswerAndItsLateOneIsDropped) {
    StalledKeyring stalled;
    lane.read("service", {"a"}, record(), 3);
    ASSERT_TRUE(stalled.keyring->waitForACall());
    env.advance(2.9);
    EXPECT_TRUE(answers.empty());
    env.advance(0.1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0]);

    stalled.keyring->release();
    ASSERT_TRUE(lane.waitUntilIdle(5));
    env.runUntilIdle();
    EXPECT_EQ(answers.size(), 1u) << "one answer only";
    EXPECT_EQ(stalled.keyring->mainThreadCalls, 0);
}

// Given up at its time-out, a read still waiting never reaches the keyring
// and one inside it stops before its next key; a read with a late taker
// still runs and its answer reaches the taker.
TEST_F(SecretStoreQueueTest, AReadWhoseCallerGaveUpLetsTheLaneGoAndALateTakerGetsItsAnswer) {
    StalledKeyring stalled;
    stalled.keyring->keep("service", "late", "kept");
    lane.read("service", {"a", "b"}, record(), 3);
    ASSERT_TRUE(stalled.keyring->waitForACall());
    lane.read("service", {"c"}, record(), 3);
    lane.read("service", {"late"}, record(), 3, recordLate());
    env.advance(3);
    EXPECT_EQ(answers, (std::vector<std::optional<SecretValues>>(3, std::nullopt)));

    stalled.keyring->release();
    ASSERT_TRUE(lane.waitUntilIdle(5));
    env.runUntilIdle();
    EXPECT_EQ(stalled.keyring->keysRead(), (std::vector<std::string>{"a", "late"}));
    EXPECT_EQ(answers.size(), 3u) << "one answer each";
    EXPECT_EQ(lateAnswers, (std::vector<std::optional<SecretValues>>{SecretValues{{"late", "kept"}}}));
}

TEST_F(SecretStoreQueueTest, ReadsGivenUpLeaveTheirPlacesInAFullLaneAtOnce) {
    StalledKeyring stalled;
    LogCapture logs;
    lane.read("service", {"first"}, record(), 60);
    ASSERT_TRUE(stalled.keyring->waitForACall());
    for (std::size_t i = 0; i < SecretStoreQueue::kMaxWaiting; ++i) {
        lane.read("service", {"a"}, record(), 3);
    }
    env.advance(3);
    lane.write("service", "token", "renewed");
    EXPECT_FALSE(logs.contains("kept for this run only"));
    stalled.keyring->release();
    ASSERT_TRUE(lane.waitUntilIdle(5));
    env.runUntilIdle();
    EXPECT_EQ(stalled.keyring->writes, 1);
    EXPECT_EQ(answers.size(), SecretStoreQueue::kMaxWaiting + 1);
}

TEST_F(SecretStoreQueueTest, AFullLaneAnswersAtOnceAndDropsWrites) {
    StalledKeyring stalled;
    LogCapture logs;
    lane.read("service", {"first"}, record(), 60);
    ASSERT_TRUE(stalled.keyring->waitForACall()); // taken off the queue: the rest wait
    for (std::size_t i = 0; i < SecretStoreQueue::kMaxWaiting; ++i) {
        lane.write("service", "key", "value");
    }
    lane.write("service", "dropped", "value");
    lane.read("service", {"a"}, record(), 60);
    env.runUntilIdle();
    ASSERT_EQ(answers.size(), 1u) << "the read past the bound is answered without the keyring";
    EXPECT_FALSE(answers[0]);
    EXPECT_TRUE(logs.contains("dropped is kept for this run only"));
    EXPECT_FALSE(logs.contains("value"));

    stalled.keyring->release();
    ASSERT_TRUE(lane.waitUntilIdle(5));
    env.runUntilIdle();
    EXPECT_EQ(stalled.keyring->writes, int(SecretStoreQueue::kMaxWaiting));
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_TRUE(answers[1]) << "the first read is still answered";
}

// The file store writes its file once for every change waiting one behind
// the other; a read between them still sees the changes queued before it.
TEST_F(SecretStoreQueueTest, ChangesWaitingOneBehindTheOtherReachTheStoreTogether) {
    auto owned = std::make_unique<SlowDiskKeyring>();
    SlowDiskKeyring* keyring = owned.get();
    keyring->hold();
    SecretStore::useBackendForTests(std::move(owned));
    lane.read("service", {"a"}, record());
    lane.write("service", "a", "1");
    lane.write("service", "b", "2");
    lane.remove("service", "a");
    lane.read("service", {"a", "b"}, record());
    lane.write("service", "c", "3");
    keyring->release();
    env.runUntilIdle();
    EXPECT_EQ(keyring->batches(), (std::vector<std::size_t>{3, 1}));
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1], std::optional(SecretValues{{"b", "2"}}));
    EXPECT_EQ(SecretStore::shared().read("service", "c"), "3");
}

TEST_F(SecretStoreQueueTest, AtTheQuitTheChangesWaitingReachASlowKeyringThenTheLaneCloses) {
    SecretStore::useBackendForTests(std::make_unique<SlowDiskKeyring>());
    LogCapture logs;
    lane.write("service", "token", "renewed");
    lane.write("service", "state", "1");
    lane.remove("service", "state");
    lane.write("service", "list", "[]");
    lane.read("service", {"token"}, record(), 60);

    EXPECT_TRUE(lane.finishForQuit(60));
    auto& store = SecretStore::shared();
    EXPECT_EQ(store.read("service", "token"), "renewed");
    EXPECT_EQ(store.read("service", "state"), std::nullopt);
    EXPECT_EQ(store.read("service", "list"), "[]");

    lane.write("service", "late", "value");
    EXPECT_TRUE(logs.contains("the lane is closed for the quit; late is not stored"));
    EXPECT_TRUE(lane.waitUntilIdle(5));
    EXPECT_EQ(store.read("service", "late"), std::nullopt);
    EXPECT_FALSE(logs.contains("value"));
}

TEST_F(SecretStoreQueueTest, AStalledKeyringHoldsTheQuitNoLongerThanItsBoundAndAnswersNothingAfter) {
    StalledKeyring stalled;
    LogCapture logs;
    lane.read("service", {"first"}, record(), 60);
    ASSERT_TRUE(stalled.keyring->waitForACall());
    lane.write("service", "token", "renewed");

    EXPECT_FALSE(lane.finishForQuit(0.05)) << "the quit ends while the keyring still holds its call";
    EXPECT_TRUE(logs.contains("changes left waiting: 1"));
    stalled.keyring->release();
    ASSERT_TRUE(lane.waitUntilIdle(5));
    env.runUntilIdle();
    EXPECT_TRUE(answers.empty()) << "a call that ends after the quit tells nothing";
    EXPECT_EQ(stalled.keyring->writes, 0) << "the change left waiting was dropped";
}

// The quit waits for changes only: nothing takes a read's answer any more.
TEST_F(SecretStoreQueueTest, AReadAloneInsideAStalledKeyringDoesNotHoldTheQuit) {
    StalledKeyring stalled;
    lane.read("service", {"a"}, record(), 60);
    ASSERT_TRUE(stalled.keyring->waitForACall());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(lane.finishForQuit(5));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    stalled.keyring->release();
    ASSERT_TRUE(lane.waitUntilIdle(5));
    env.runUntilIdle();
    EXPECT_TRUE(answers.empty());
}

namespace {

// A keyring call that never ends; the store must not go while it runs.
class EndlessKeyring final : public SecretBackend {
public:
    explicit EndlessKeyring(std::binary_semaphore& entered) : entered_(entered) {}
    ~EndlessKeyring() override {
        if (inside_) {
            std::fputs("the store went while a call was inside it\n", stderr);
            std::_Exit(3);
        }
    }
    SecretStore::Backend kind() const override { return SecretStore::Backend::Keyring; }
    std::optional<std::string> read(std::string_view, std::string_view) override { return std::nullopt; }
    bool write(std::string_view, std::string_view, std::string_view) override {
        inside_ = true;
        entered_.release();
        std::binary_semaphore never(0);
        never.acquire();
        return true;
    }
    bool remove(std::string_view, std::string_view) override { return true; }

private:
    std::binary_semaphore& entered_;
    std::atomic<bool> inside_{false};
};

} // namespace

// The lane's thread is never joined, so the process exits with it inside a
// stalled keyring: the store it is in must outlive the exit.
TEST(SecretStoreQueueDeathTest, ACallInsideTheKeyringAtExitFindsItsStoreAlive) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::binary_semaphore entered(0);
            SecretStore::useBackendForTests(std::make_unique<EndlessKeyring>(entered));
            SecretStoreQueue::shared().write("service", "token", "renewed");
            entered.acquire();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
