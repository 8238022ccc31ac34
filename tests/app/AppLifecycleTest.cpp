#include "tests/app/AppProcess.h"
#include "tests/support/TestEnvironment.h"

#include <csignal>
#include <gtest/gtest.h>

using app_test::AppProcess;

// A signal to stop must end the application through its orderly quit (so it
// can save), not kill it where it stands.
class AppLifecycleTest : public ::testing::TestWithParam<int> {};

TEST_P(AppLifecycleTest, AStopSignalQuitsInOrder) {
    testing_support::TemporaryFolder home;
    AppProcess app(home.path());
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.waitForLine("Scribora is running")) << app.log();
    app.sendSignal(GetParam());
    ASSERT_TRUE(app.waitForExit()) << app.log();
    EXPECT_TRUE(app.exitedNormally()) << app.log();
    EXPECT_EQ(app.exitCode(), 0) << app.log();
}

INSTANTIATE_TEST_SUITE_P(Signals, AppLifecycleTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP));
