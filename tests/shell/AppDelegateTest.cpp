/*
 * Drives the application's start and lifecycle through AppDelegate on the test clock of
 * TestEnvironment, where each env.advance moves time and runs what falls due. The start has a
 * fixed timeline that the first test pins to the millisecond: the splash appears at launch, the
 * root library controller one second later, and the window's root view controller a second after
 * that, followed by a fade. The remaining tests launch the same way and then check flushes and
 * writes through SyncRecorder, status-bar and overlay reactions to posted notifications, the
 * message client's request chain, and the editor bar's tool panels. Log text is checked through
 * LogCapture.
 */
#include "shell/AppDelegate.h"

#include "editor/BrushSettings.h"
#include "editor/ClearSettings.h"
#include "editor/ToolsManager.h"
#include "model/DownloadManager.h"
#include "model/FilesUtils.h"
#include "model/NotesManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ApplicationEvents.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/StatusBarOverlay.h"
#include "platform/ui/TouchSimulator.h"
#include "platform/ui/Window.h"
#include "promotion/messages/Ventiro.h"
#include "shell/CommonViewController.h"
#include "shell/PagesController.h"
#include "shell/PagesToolBar.h"
#include "shell/SplashScreen.h"
#include "tests/editor/ToolStateReset.h"
#include "tests/promotion/PromotionServer.h"
#include "tests/support/SyncRecorder.h"
#include "tests/support/TestEnvironment.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace scribora;
using namespace platform;

namespace {

// Members are built in declaration order, so the environment and log capture exist before
// AppDelegate::create runs. The body's notes-manager reset runs after the app is created, and the
// destructor resets it again at teardown.
struct StartFixture : ::testing::Test {
    testing_support::TestEnvironment env;
    LogCapture logs;
    std::shared_ptr<AppDelegate> app = AppDelegate::create();
    StartFixture() { NotesManager::resetShared(); }
    ~StartFixture() override { NotesManager::resetShared(); }
    // Posts on the default center. The object defaults to an empty NotificationObject, and the
    // tests pass a title, a bool or nothing.
    void post(const char* name, NotificationObject object = {}) {
        NotificationCenter::defaultCenter().postNotificationName(name, std::move(object));
    }
};

} // namespace

// Timeline under test: at 0 s the splash and its log line; at exactly 1 s the root controller,
// with the undo folder and the stale sharing folder cleared; at exactly 2 s the navigation
// controller becomes the window's root; after kFadeInDuration more, the splash is gone.
TEST_F(StartFixture, ThreeStepsOneSecondApart) {
    const std::string undo = FilesUtils::getUndoFolder();
    // A stale snapshot in the undo folder must survive until the first step and be gone right
    // after it.
    std::ofstream(undo + "/stale.snapshot") << "x";
    // A sharing run killed before its end left its folder behind.
    const std::string killedRun = FilesUtils::getTempFolder() + "/Sharing-1797238000.000000";
    // The left-behind folder holds a subfolder with a file, so its removal has to take the whole
    // tree.
    std::filesystem::create_directories(killedRun + "/Pages");
    std::ofstream(killedRun + "/Pages/Page 1.jpg") << "x";

    ASSERT_TRUE(app->didFinishLaunching(Rect(0, 0, 768, 1024)));
    ASSERT_TRUE(app->splash());
    EXPECT_EQ(app->splash()->superview(), app->window());
    EXPECT_TRUE(logs.contains("Screen: splash"));

    // At 0.999 s, just short of the first step, nothing is built and the stale snapshot is still
    // there.
    env.advance(0.999);
    EXPECT_FALSE(app->rootController());
    EXPECT_TRUE(std::filesystem::exists(undo + "/stale.snapshot"));
    // The remaining 0.001 s makes exactly one second, so the step fires at 1.0 s and not at some
    // later tick.
    env.advance(0.001);
    ASSERT_TRUE(app->rootController());
    EXPECT_TRUE(app->navigationController()->isNavigationBarHidden());
    EXPECT_FALSE(std::filesystem::exists(undo + "/stale.snapshot"));
    EXPECT_FALSE(std::filesystem::exists(killedRun));
    EXPECT_EQ(NotesManager::sharedNotesManager().notes().size(), 1u); // the first run's "Ideas"
    // The library exists but is not shown yet; that waits for the second step.
    EXPECT_FALSE(app->window()->rootViewController());

    // The second step comes one more second later and has the same 0.999 plus 0.001 boundary
    // check.
    env.advance(0.999);
    EXPECT_FALSE(app->window()->rootViewController());
    env.advance(0.001);
    EXPECT_EQ(app->window()->rootViewController(), app->navigationController());
    EXPECT_TRUE(logs.contains("Screen: library (1 notebooks)"));
    EXPECT_FALSE(logs.contains("Ideas"));                       // titles are the user's words
    EXPECT_EQ(app->navigationController()->view()->alpha(), 1); // animating towards it
    EXPECT_TRUE(app->splash()); // under the fading library until the fade ends
    // Only once the fade's full duration has passed is the splash removed.
    env.advance(AppDelegate::kFadeInDuration);
    EXPECT_FALSE(app->splash());
}

// The first start's 22 packs are flushed before they move into place, and
// the interface thread, showing the splash, waits for none of it.
TEST_F(StartFixture, TheFirstStartFlushesThePapersOffTheInterfaceThread) {
    // The recorder is made before launch so it sees every flush the start performs.
    const testing_support::SyncRecorder recorder;
    app->didFinishLaunching(Rect(0, 0, 768, 1024));
    // A single step delay reaches the step where the packs are unpacked into the in-app folder.
    env.advance(AppDelegate::kStepDelay);
    ASSERT_TRUE(app->rootController());
    EXPECT_TRUE(std::filesystem::is_directory(FilesUtils::inAppFolderPath()));

    // The library folder is taken in canonical form so that the starts-with test below, rfind with
    // position 0, compares like with like.
    const std::string unpacking =
        std::filesystem::canonical(FilesUtils::getLibraryFolder()).string() + "/.InApp-unpacking";
    std::size_t flushed = 0;
    std::size_t flushedOnMain = 0;
    for (const auto& sync : recorder.syncs()) {
        if (sync.path.rfind(unpacking, 0) == 0) {
            ++flushed;
            // The bool adds 1 when the flush ran on this test's thread, which is the interface
            // thread here. The test expects that count to stay 0 while some flushes did happen.
            flushedOnMain += sync.thread == std::this_thread::get_id();
        }
    }
    EXPECT_GT(flushed, 0u);
    EXPECT_EQ(flushedOnMain, 0u);
}

// Only a block's own end lifts its overlay, so one without a block would
// stay for good: none is raised.
TEST_F(StartFixture, ABlockWithoutANumberRaisesNoOverlay) {
    app->didFinishLaunching(Rect(0, 0, 768, 1024));
    // The object is only a title string and not a ScreenBlock, so nothing would ever lift an
    // overlay; the test expects none and a log line instead.
    post("BlockScreen", "Opening Notebook...");
    EXPECT_FALSE(ProgressOverlay::overlayForView(app->window()));
    EXPECT_TRUE(logs.contains("BlockScreen without a block"));
}

TEST_F(StartFixture, APackDownloadsEndIsToldInTheStatusBarForTwoSeconds) {
    app->didFinishLaunching(Rect(0, 0, 768, 1024));
    const auto overlay = StatusBarOverlay::sharedOverlay();
    struct Case {
        bool installed;
        StatusBarMessageKind kind;
        const char* message;
    };
    // The first case is an installed pack, which expects a success message; the second is a failed
    // one, which expects an error message.
    const Case cases[] = {
        {true, StatusBarMessageKind::Success, "Download completed!"},
        {false, StatusBarMessageKind::Error, "Downloading error!"},
    };
    // The cases run one after the other, so the second starts from the bar cleared at the end of
    // the first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        post(DownloadManager::kDownloadEndedNotification, c.installed);
        EXPECT_EQ(overlay->messageKind(), c.kind);
        EXPECT_EQ(overlay->message(), c.message);
        // At 1.9 s the message is still up; the extra 0.1 s makes 2 s, and then the kind is
        // expected back at None.
        env.advance(1.9);
        EXPECT_EQ(overlay->message(), c.message);
        env.advance(0.1);
        EXPECT_EQ(overlay->messageKind(), StatusBarMessageKind::None);
    }
}

// The catalogue and the settings are written at the quit, and the interface
// thread waits for the disk neither there nor on entering the background.
TEST_F(StartFixture, BackgroundAndTerminateStoreTheCatalogueAndSettingsOffTheInterfaceThread) {
    app->didFinishLaunching(Rect(0, 0, 768, 1024));
    // Two step delays finish the start, so the library is in place before the lifecycle calls.
    env.advance(2 * AppDelegate::kStepDelay);
    std::vector<std::string> told;
    std::vector<ObserverToken> tokens;
    // The observers record names in the order they are posted. Entering the background is expected
    // to post resign-active, and the return is expected to post enter-foreground.
    for (const char* name :
         {kApplicationWillResignActiveNotification, kApplicationWillEnterForegroundNotification}) {
        tokens.push_back(NotificationCenter::defaultCenter().addObserverForName(
            name, [&told](const Notification& n) { told.push_back(n.name); }));
    }
    // The recorder starts only now, so only the background and quit writes are checked against the
    // interface thread.
    const testing_support::SyncRecorder recorder;
    app->applicationDidEnterBackground();
    // Running until idle lets the background store finish before its single success line is
    // counted.
    env.runUntilIdle();
    EXPECT_EQ(logs.count("Store InApps to disk: Success"), 1u);
    app->applicationWillEnterForeground();
    EXPECT_EQ(told, (std::vector<std::string>{kApplicationWillResignActiveNotification,
                                              kApplicationWillEnterForegroundNotification}));
    // Settings changed in the quit's own turn, which is the loop's last.
    auto& defaults = UserDefaults::standardUserDefaults();
    // Three writes, each synchronized, leave 2 as the last value; the reread below must find 2 on
    // disk.
    for (int i = 0; i < 3; ++i) {
        defaults.setInteger(i, "ChangedAtTheQuit");
        defaults.synchronize();
    }
    app->applicationWillTerminate();
    // The second terminate call must store nothing more: the success count stays at 2 and does not
    // become 3.
    app->applicationWillTerminate(); // told once per process
    EXPECT_EQ(logs.count("Store InApps to disk: Success"), 2u);
    // A fresh UserDefaults built on the same file reads what is on disk, not what is held in
    // memory.
    EXPECT_EQ(UserDefaults(defaults.filePath()).integerForKey("ChangedAtTheQuit"), 2);
    EXPECT_EQ(recorder.pathsOnRecordingThread(), std::vector<std::string>{});
    // This makes sure writes were recorded, so the empty list above is not true merely because
    // nothing was written.
    EXPECT_FALSE(recorder.paths().empty());
}

// The message client runs its chain at start and again on each return from
// the background.
TEST_F(StartFixture, EachReturnFromTheBackgroundAsksForMessagesAgain) {
    // The server's key is the same string given below as messageSecretKey.
    promotion_test::PromotionServer server("0123456789abcdef");
    Settings::shared().setValues({{"messageServerHost", server.baseUrl()},
                                  {"messageApplicationCode", "APP"},
                                  {"messageSecretKey", "0123456789abcdef"}});
    // The wait polls up to 1000 times at 10 ms each, about ten seconds, running due main-loop work
    // on every pass. It is true once get_data has been asked at least `chains` times and no chain
    // is still running.
    const auto chainEnded = [&server](std::size_t chains) {
        // The client's requests run on threads of their own: a bounded wait.
        for (int i = 0; i < 1000; ++i) {
            RunLoop::main().runDue();
            if (server.requestsFor("get_data").size() >= chains &&
                !Ventiro::sharedInstance()->chainRunning()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    };
    app->didFinishLaunching(Rect(0, 0, 768, 1024));
    env.advance(2 * AppDelegate::kStepDelay);
    ASSERT_TRUE(chainEnded(1));
    // Each chain asks for service info once, so the count follows the chain count: 1 here, 2 after
    // the return.
    EXPECT_EQ(server.requestsFor("get_service_info").size(), 1u);

    // A background entry followed straight away by a return is expected to start a second chain.
    app->applicationDidEnterBackground();
    app->applicationWillEnterForeground();
    ASSERT_TRUE(chainEnded(2));
    EXPECT_EQ(server.requestsFor("get_service_info").size(), 2u);
}

// The editor bar of a notebook opened in the started application drops the
// brush panel for the pen and the marker and the eraser panel for the eraser.
TEST_F(StartFixture, TheOpenedNotebooksToolsDropTheirPanels) {
    // Tool state is reset before and after the test so the selected tool does not carry into other
    // tests.
    editor_test::resetToolState();
    app->didFinishLaunching(Rect(0, 0, 768, 1024));
    // The wait covers both start steps and the fade, so the window shows a finished library.
    env.advance(2 * AppDelegate::kStepDelay + AppDelegate::kFadeInDuration);
    auto library = app->rootController();
    ASSERT_EQ(library->dataProvider().size(), 1u);
    library->showNote(library->dataProvider().front(), nullptr);
    env.advance(PagesController::kAnimationDuration);
    ASSERT_TRUE(library->pagesController());
    auto bar = library->pagesController()->pagesToolBar();
    ASSERT_TRUE(bar);

    // The simulator moves time through the fixture's clock, so touch timing and animations run on
    // the test clock.
    TouchSimulator fingers(app->window(), [this](double s) { env.advance(s); });
    auto tapTool = [&](int tool) {
        // The dynamic buttons are indexed from ToolTypePen, so the pen is index 0 and the eraser
        // is ToolTypeEraser minus ToolTypePen. The button's centre is converted to window
        // coordinates, with nullptr as the target view.
        const auto& button = bar->dynamicButtons()[tool - ToolTypePen];
        fingers.tap(button->convertPointToView(button->bounds().center(), nullptr));
        // Two panel durations let the panel's drop finish before its state is checked.
        env.advance(2 * PagesToolBar::kPanelDuration);
    };
    tapTool(ToolTypePen);
    ASSERT_TRUE(bar->brushSettings());
    EXPECT_EQ(bar->panelDown(), bar->brushSettings());
    tapTool(ToolTypeEraser);
    ASSERT_TRUE(bar->clearSettings());
    EXPECT_EQ(bar->panelDown(), bar->clearSettings());
    EXPECT_EQ(ToolsManager::sharedToolsManager().selectedToolType(), ToolTypeEraser);
    editor_test::resetToolState();
}
