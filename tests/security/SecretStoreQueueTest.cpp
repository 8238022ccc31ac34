// The keyring lane: answers come back on the main loop in the order the calls
// were queued, a keyring that does not answer gets a time-out answer (and its
// late one is dropped), and a full lane answers at once instead of growing.

#include "platform/security/SecretStoreQueue.h"

#include "platform/foundation/Log.h"
#include "tests/support/StallingSecretBackend.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace platform;
using testing_support::StallingSecretBackend;

namespace {

struct SecretStoreQueueTest : ::testing::Test {
    testing_support::TestEnvironment env;
    SecretStoreQueue& lane = SecretStoreQueue::shared();
    std::vector<std::optional<SecretValues>> answers;

    SecretStoreQueue::Answer record() {
        return [this](std::optional<SecretValues> values) { answers.push_back(std::move(values)); };
    }
};

// A stalled keyring for one test; the lane drains once it is released.
struct StalledKeyring {
    StallingSecretBackend* keyring;
    explicit StalledKeyring() {
        auto owned = std::make_unique<StallingSecretBackend>(std::this_thread::get_id());
        keyring = owned.get();
        SecretStore::useBackendForTests(std::move(owned));
        // runUntilIdle must not wait for the stalled lane.
        testing_support::TestEnvironment::setIdleWaiter([] { return false; });
    }
    ~StalledKeyring() {
        keyring->release();
        EXPECT_TRUE(SecretStoreQueue::shared().waitUntilIdle(5));
        testing_support::TestEnvironment::setIdleWaiter(
            testing_support::TestEnvironment::waitForBackgroundWork);
    }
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
