// A kept entry whose keyring answered after the time-out: the late answer is
// taken and announced, unless a store or forget came first.

#include "platform/security/CachedSecret.h"

#include "platform/foundation/NotificationCenter.h"
#include "tests/support/StallingSecretBackend.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace platform;
using testing_support::StalledKeyring;

namespace {

// The parse and format lambdas are identities on the string, so the held value is the stored text
// itself.
CachedSecret<std::string> keptEntry() {
    return {"service", "key", [](const std::string& text) { return std::optional(text); },
            [](const std::string& value) { return value; }};
}

} // namespace

TEST(CachedSecretTest, ALateAnswerIsTakenAndAnnouncedUnlessAStoreOrForgetCameFirst) {
    // Each case sets what happens between the time-out and the late answer, the value then held,
    // and how many late-secret notifications arrive.
    enum class Meanwhile { Nothing, Store, Forget };
    const struct {
        Meanwhile meanwhile;
        std::optional<std::string> held;
        int announced;
    } cases[] = {
        {Meanwhile::Nothing, "kept", 1},
        {Meanwhile::Store, "new", 0},
        {Meanwhile::Forget, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.meanwhile));
        testing_support::TestEnvironment env;
        StalledKeyring stalled;
        stalled.keyring->keep("service", "key", "kept");
        int announced = 0;
        auto token = NotificationCenter::defaultCenter().addObserverForName(
            kLateSecretNotification, [&](const Notification&) { ++announced; });
        auto entry = keptEntry();
        int ready = 0;
        entry.whenLoaded([&] { ++ready; });
        // Waits until the load has actually reached the keyring, so advancing time fires the
        // time-out rather than racing the request.
        ASSERT_TRUE(stalled.keyring->waitForACall());
        env.advance(SecretStoreQueue::kAnswerTimeout);
        EXPECT_EQ(ready, 1) << "the time-out answers those waiting";
        EXPECT_TRUE(entry.isLoaded());
        // After the time-out the entry counts as loaded but holds no value.
        EXPECT_FALSE(entry.value());

        if (c.meanwhile == Meanwhile::Store) {
            entry.store("new");
        } else if (c.meanwhile == Meanwhile::Forget) {
            entry.forget();
        }
        stalled.keyring->release();
        // Waits for the secret queue to finish the released call, then runs the environment's
        // pending work so any notification is delivered.
        ASSERT_TRUE(SecretStoreQueue::shared().waitUntilIdle(5));
        env.runUntilIdle();
        EXPECT_EQ(entry.value(), c.held);
        EXPECT_EQ(announced, c.announced);
        // The late answer does not call the ready callback a second time.
        EXPECT_EQ(ready, 1);
    }
}
