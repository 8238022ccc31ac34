/*
 * Checks that Reachability consults its probe only at each notifier period, reports a change once,
 * at the check that sees it, and leaves no timer behind once stopped or destroyed.
 */
#include "platform/net/Reachability.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <vector>

using platform::Reachability;
using testing_support::TestEnvironment;

TEST(ReachabilityTest, ReportsEachChangeAtTheNextCheck) {
    TestEnvironment env;
    bool up = true;
    std::vector<bool> changes;
    auto reachability = Reachability::create([&] { return up; });
    EXPECT_TRUE(reachability->isReachable());
    reachability->startNotifier(5.0, [&](bool now) { changes.push_back(now); });

    up = false;
    env.advance(4.9);
    EXPECT_TRUE(reachability->isReachable()); // not checked again yet
    EXPECT_TRUE(changes.empty());
    env.advance(0.1);
    EXPECT_FALSE(reachability->isReachable());
    EXPECT_EQ(changes, (std::vector<bool>{false}));
    env.advance(20); // no change, no report
    up = true;
    // The checks at 10, 15, 20 and 25 s saw no change; the one at 30 s finds the probe up again
    // and reports true.
    env.advance(5);
    EXPECT_EQ(changes, (std::vector<bool>{false, true}));

    reachability->stopNotifier();
    up = false;
    env.advance(20);
    EXPECT_EQ(changes.size(), 2u);
    EXPECT_EQ(env.pendingCount(), 0u);
    EXPECT_FALSE(reachability->isReachable()); // checked on demand when stopped
}

TEST(ReachabilityTest, ADestroyedMonitorLeavesNoTimerBehind) {
    TestEnvironment env;
    // The monitor is a temporary destroyed at the end of this statement, so its timer has to be
    // gone by the next line.
    Reachability::create([] { return true; })->startNotifier(1.0);
    EXPECT_EQ(env.pendingCount(), 0u);
    // The system probe answers without failing, whatever the machine has.
    (void)Reachability::interfacesAreUp();
}
