// A keyring that never answers (a locked one waiting for its password) must
// not hold the interface: start-up, a share to the file host and its
// sign-in all go on, each caller with its own answer once the keyring's
// time-out has passed. A kept link the keyring gives after its time-out
// still reaches Settings and the sharing panel.

#include "shell/AppDelegate.h"

#include "model/Note.h"
#include "model/NotesManager.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/Reachability.h"
#include "platform/security/SecretStoreQueue.h"
#include "platform/services/FileHostClient.h"
#include "platform/services/StoredSessions.h"
#include "platform/services/UrlOpener.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TouchSimulator.h"
#include "platform/ui/Window.h"
#include "promotion/badge/ZorletState.h"
#include "sharing/DropBoxSharer.h"
#include "sharing/SharingViewController.h"
#include "shell/CustomPopover.h"
#include "shell/PopoverManager.h"
#include "shell/SettingsViewController.h"
#include "tests/sharing/SharingTestSupport.h"
#include "tests/support/FileHostTestServer.h"
#include "tests/support/StallingSecretBackend.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace scribora;
using namespace platform;
using testing_support::StallingSecretBackend;
using testing_support::TestEnvironment;

namespace {

struct KeyringStallTest : ::testing::Test {
    TestEnvironment env;
    testing_support::FileHostTestServer server;
    LogCapture logs;
    StallingSecretBackend* keyring = nullptr;
    std::shared_ptr<RecordingUrlOpener> browser = std::make_shared<RecordingUrlOpener>();
    std::shared_ptr<DropBoxSharer> sharer;
    std::shared_ptr<sharing_test::AnswerRecorder> recorder = std::make_shared<sharing_test::AnswerRecorder>();

    KeyringStallTest() {
        auto owned = std::make_unique<StallingSecretBackend>(std::this_thread::get_id());
        keyring = owned.get();
        SecretStore::useBackendForTests(std::move(owned));
        TestEnvironment::setIdleWaiter([] { return Dispatch::waitUntilIdle(); }); // not the stalled lane
        auto settings = server.settings(0);
        settings.insert({{"messageServerHost", "http://127.0.0.1:9"},
                         {"messageApplicationCode", "code"},
                         {"messageSecretKey", "key"},
                         {"badgeApplicationId", "scribora"}});
        Settings::shared().setValues(settings);
        Folders::createAll();
        NotesManager::resetShared();
        browser->onOpen = [](const std::string& url) { testing_support::visitInBrowser(url); };
        UrlOpener::setShared(browser);
        auto config = FileHostConfig::fromSettings();
        config.redirectPort = 0; // the system picks: a fixed port is taken by a suite running beside
        sharer = std::make_shared<DropBoxSharer>(FileHostClient::create(config));
        DropBoxSharer::setSharedDropBoxSharer(sharer);
        recorder->attach(*sharer);
    }
    ~KeyringStallTest() override {
        keyring->release();
        EXPECT_TRUE(SecretStoreQueue::shared().waitUntilIdle(5));
        TestEnvironment::setIdleWaiter(TestEnvironment::waitForBackgroundWork);
        DropBoxSharer::setSharedDropBoxSharer(nullptr);
        UrlOpener::setShared(nullptr);
        NotesManager::resetShared();
    }

    std::shared_ptr<ShareItem> page() {
        auto item = sharing_test::imageItem();
        item->setNote(std::make_shared<Note>());
        return item;
    }
};

} // namespace

TEST_F(KeyringStallTest, StartUpAShareAndASignInNeverWaitForIt) {
    auto app = AppDelegate::create();
    app->didFinishLaunching(Rect(0, 0, 768, 1024));
    env.advance(1); // the start's steps, the message client's and the badge's reads among them
    ASSERT_TRUE(keyring->waitForACall());

    // A share to the file host waits for the kept link; so does a sign-in.
    sharer->share(page());
    sharer->loginFromViewController(nullptr);
    env.runUntilIdle();
    EXPECT_TRUE(recorder->answers.empty());
    EXPECT_TRUE(browser->opened.empty()) << "no sign-in before the kept link is known";

    // Past the keyring's time-out each has its answer: the badge and the
    // message client stay off for the run, the share finds no link, and the
    // sign-in goes on in the browser.
    env.advance(SecretStoreQueue::kAnswerTimeout);
    EXPECT_TRUE(logs.contains("Badge: the keychain did not answer"));
    EXPECT_TRUE(logs.contains("Message server: the keychain did not answer"));
    EXPECT_EQ(recorder->answers, (std::vector<std::string>{"error"}));
    ASSERT_EQ(browser->opened.size(), 1u);
    EXPECT_TRUE(sharer->isAuthorized());

    // The new link is held for the run (its write waits in the lane), so
    // the next share uploads.
    sharer->share(page());
    env.runUntilIdle();
    EXPECT_EQ(recorder->answers, (std::vector<std::string>{"error", "done"}));
    EXPECT_EQ(server.uploads().size(), 1u);

    EXPECT_EQ(keyring->mainThreadCalls, 0);
    EXPECT_LT(keyring->longestMainThreadWait(), 0.05);
}

TEST_F(KeyringStallTest, AKeptLinkThatComesAfterTheTimeOutReachesSettingsAndTheSharingPanel) {
    keyring->keep(FileHostAccount::kSecretService, FileHostAccount::kSecretKey,
                  storedFileHostTokens({"access", "refresh"}));
    auto window = Window::create(Rect(0, 0, 768, 1024));
    window->makeKeyAndVisible();
    TouchSimulator fingers(window, [this](double s) { env.advance(s); });
    auto tap = [&](const View& view, const Rect& rect) {
        const Rect onWindow = view.convertRectToView(rect, window.get());
        fingers.tap(
            {onWindow.origin.x + onWindow.size.width / 2, onWindow.origin.y + onWindow.size.height / 2});
        env.runUntilIdle();
    };

    auto hub = PopoverManager::create();
    hub->setView(window);
    hub->setSettingsServices({sharer, std::make_shared<ServiceSharer>("Evernote")});
    hub->showSettings();
    env.runUntilIdle();
    window->layoutIfNeeded();
    auto settings =
        std::static_pointer_cast<SettingsViewController>(hub->currentCustomPopover()->viewController());
    auto dropBoxRow = [&] {
        return settings->tableView()->cellForRowAtIndexPath(IndexPath{1, 0})->detailTextLabel()->text();
    };
    ASSERT_TRUE(keyring->waitForACall());
    env.advance(SecretStoreQueue::kAnswerTimeout);
    EXPECT_EQ(dropBoxRow(), SettingsViewController::kLogIn) << "no answer in time";

    keyring->release();
    ASSERT_TRUE(SecretStoreQueue::shared().waitUntilIdle(5));
    env.runUntilIdle();
    window->layoutIfNeeded();
    EXPECT_EQ(dropBoxRow(), SettingsViewController::kLogOut) << "the late answer is drawn";

    // The panel's tick takes the kept link: no sign-in.
    const int dropBoxTick = 3;
    UserDefaults::standardUserDefaults().removeObjectForKey(SharingViewController::sharerKey(dropBoxTick));
    SharingViewController::Services services;
    services.dropBox = sharer;
    services.evernote = std::make_shared<ServiceSharer>("Evernote");
    services.reachability = Reachability::create([] { return true; });
    auto panel = SharingViewController::create(services);
    panel->view()->setFrame({400, 60, SharingViewController::kWidth, SharingViewController::kHeight});
    window->addSubview(panel->view());
    window->layoutIfNeeded();
    auto& table = *panel->tableView();
    tap(table, table.rectForRowAtIndexPath({0, dropBoxTick}));
    EXPECT_TRUE(
        UserDefaults::standardUserDefaults().boolForKey(SharingViewController::sharerKey(dropBoxTick)));
    EXPECT_TRUE(browser->opened.empty());
    EXPECT_EQ(keyring->mainThreadCalls, 0);
}
