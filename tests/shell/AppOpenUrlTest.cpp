/*
 * Takes the file host's sign-in through its whole round trip. The fixture installs a recording URL
 * opener whose onOpen visits each URL in a test browser against a local FileHostTestServer. It
 * also installs a shared DropBoxSharer configured with that server's addresses, then launches the
 * app so the return comes in through its open-URL handling. "ServicesWasUpdated" posts are
 * counted, and the destructor clears both shared objects and resets the notes manager.
 */
#include "shell/AppDelegate.h"

#include "model/NotesManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/FileHostClient.h"
#include "platform/services/UrlOpener.h"
#include "sharing/DropBoxSharer.h"
#include "tests/support/FileHostTestServer.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace scribora;
using namespace platform;

namespace {

// The file host's sign-in returning through the application's open-URL path.
struct OpenUrlFixture : ::testing::Test {
    testing_support::TestEnvironment env;
    testing_support::FileHostTestServer server;
    LogCapture logs;
    std::shared_ptr<RecordingUrlOpener> browser = std::make_shared<RecordingUrlOpener>();
    std::shared_ptr<AppDelegate> app;
    int updates = 0;
    // The token is a member, so the observer is registered before the app exists and lasts as long
    // as the fixture does.
    ObserverToken token = NotificationCenter::defaultCenter().addObserverForName(
        "ServicesWasUpdated", [this](const Notification&) { ++updates; });

    OpenUrlFixture() {
        NotesManager::resetShared();
        browser->onOpen = [](const std::string& url) { testing_support::visitInBrowser(url); };
        UrlOpener::setShared(browser);
        FileHostConfig config;
        config.appKey = "testappkey00001";
        config.authorizeUrl = server.authorizeUrl();
        config.apiHost = server.baseUrl();
        config.contentHost = server.baseUrl();
        config.redirectPort = 0;
        // The shared sharer has to be in place before the app is created and launched.
        DropBoxSharer::setSharedDropBoxSharer(
            std::make_shared<DropBoxSharer>(FileHostClient::create(config)));
        app = AppDelegate::create();
        app->didFinishLaunching(Rect(0, 0, 768, 1024));
    }
    ~OpenUrlFixture() override {
        DropBoxSharer::setSharedDropBoxSharer(nullptr);
        UrlOpener::setShared(nullptr);
        NotesManager::resetShared();
    }
};

} // namespace

TEST_F(OpenUrlFixture, TheSignInsReturnLinksAndTellsTheSettings) {
    DropBoxSharer::sharedDropBoxSharer()->loginFromViewController(nullptr);
    // Nothing is told until the loop runs, because the sign-in finishes only through the browser
    // visit and the return.
    EXPECT_EQ(updates, 0);
    env.runUntilIdle();
    EXPECT_TRUE(DropBoxSharer::sharedDropBoxSharer()->isAuthorized());
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(logs.count("App linked successfully!"), 1u);
}

TEST_F(OpenUrlFixture, ACancelledSignInStillTellsTheSettingsAndOtherUrlsAreRefused) {
    // The server refuses the sign-in, yet exactly one update is still expected.
    server.setDenyAuthorization(true);
    DropBoxSharer::sharedDropBoxSharer()->loginFromViewController(nullptr);
    env.runUntilIdle();
    EXPECT_FALSE(DropBoxSharer::sharedDropBoxSharer()->isAuthorized());
    EXPECT_EQ(updates, 1);
    EXPECT_FALSE(logs.contains("App linked successfully!"));

    // A URL that is not the sign-in's return is refused and adds no update.
    EXPECT_FALSE(app->handleOpenURL("https://example.com/return?code=x&state=y"));
    env.runUntilIdle();
    EXPECT_EQ(updates, 1);
}
