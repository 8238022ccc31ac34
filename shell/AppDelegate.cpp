#include "shell/AppDelegate.h"

#include "model/FilesUtils.h"
#include "model/InAppManager.h"
#include "model/NotesManager.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ScreenBlock.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/Reachability.h"
#include "platform/services/Analytics.h"
#include "platform/services/FileHostClient.h"
#include "platform/services/OffersClient.h"
#include "platform/ui/ApplicationEvents.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/StatusBarOverlay.h"
#include "platform/ui/Window.h"
#include "promotion/BundleInfo.h"
#include "promotion/badge/ZorletMore.h"
#include "promotion/messages/Ventiro.h"
#include "promotion/more/UICustomWebView.h"
#include "sharing/DropBoxSharer.h"
#include "sharing/SharingViewController.h"
#include "shell/CommonViewController.h"
#include "shell/LibraryWarmUp.h"
#include "shell/PagesControllerHost.h"
#include "shell/SplashScreen.h"
#include "shell/StoreVC.h"

namespace scribora {

using namespace platform;

std::shared_ptr<AppDelegate> AppDelegate::create() {
    return std::shared_ptr<AppDelegate>(new AppDelegate());
}

AppDelegate::~AppDelegate() {
    NotificationCenter::defaultCenter().removeObserver(this);
}

bool AppDelegate::didFinishLaunching(const Rect& screenBounds) {
    auto self = shared_from_this();
    auto& center = NotificationCenter::defaultCenter();
    center.addObserver(self, &AppDelegate::blockScreen, "BlockScreen");
    center.addObserver(self, &AppDelegate::unblockScreen, "UnblockScreen");
    // The browser's return from the file host's sign-in arrives as an opened URL.
    std::weak_ptr<AppDelegate> weakSelf = self;
    DropBoxSharer::sharedDropBoxSharer()->client()->setReturnHandler([weakSelf](const std::string& url) {
        if (auto delegate = weakSelf.lock()) {
            delegate->handleOpenURL(url);
        }
    });

    window_ = Window::create(screenBounds);
    window_->setBackgroundColor(Color::black());
    splash_ = View::create<SplashScreen>(Rect(0, 0, 768, 1024));
    window_->addSubview(splash_);
    window_->makeKeyAndVisible();
    log("Screen: splash");
    // The library's fonts and pictures load while the splash shows. Posted,
    // so their thread starts only once the run loop turns: the toolkit's own
    // start in its loop may fork a bus launcher, and a child forked while
    // another thread holds the allocator's or the loader's lock never runs.
    RunLoop::main().post(startLibraryWarmUp);

    std::weak_ptr<AppDelegate> weak = self;
    RunLoop::main().callAfter(kStepDelay, [weak] {
        if (auto delegate = weak.lock()) {
            delegate->initApplication();
        }
    });
    return true;
}

void AppDelegate::initApplication() {
    startLibraryWarmUp(); // if the splash's turn of the loop has not started it
    const Settings& settings = Settings::shared();
    // Both promotion clients stay off (no request at all) until their hosts
    // and keys are set.
    auto messages = Ventiro::sharedInstance();
    messages->setKeyChainAccessGroup(std::string(kKeychainTeamPrefix) + bundle_info::bundleIdentifier());
    messages->invokeWithParams(
        {{Ventiro::kApplicationCodeParam, settings.stringForKey("messageApplicationCode", "")},
         {Ventiro::kSecretKeyParam, settings.stringForKey("messageSecretKey", "")}});
    auto badge = ZorletMore::getInstance();
    badge->activateWithAppID(settings.stringForKey("badgeApplicationId", ""));
    badge->changeCGPointShowForBadge(Point{-4, -2});
    Analytics::shared().startSession(settings.stringForKey("analyticsApiKey", ""));
    OffersClient::shared().requestConnect(settings.stringForKey("offersApplicationId", ""),
                                          settings.stringForKey("offersSecretKey", ""));
    CrashReporter::shared().enable(settings.stringForKey("crashReportApplicationId", ""),
                                   std::static_pointer_cast<CrashReporterDelegate>(shared_from_this()));
    reachability_ = Reachability::create();
    reachability_->startNotifier();
    std::weak_ptr<Reachability> monitor = reachability_;
    UICustomWebView::setNetworkMonitor([monitor] {
        auto reachability = monitor.lock();
        return reachability && reachability->isReachable();
    });

    // The library lists the paper packs, so it is built once they are in place.
    std::weak_ptr<AppDelegate> weak = shared_from_this();
    auto buildLibrary = [weak] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        InAppManager::sharedInAppManager();
        NotesManager::sharedNotesManager();

        self->rootController_ = CommonViewController::create();
        self->rootController_->setNotebookViewFactory(makePagesControllerFactory());
        self->rootController_->setStoreViewFactory([] { return View::create<StoreVC>(); });
        self->navigation_ = NavigationController::create(self->rootController_);
        self->navigation_->setNavigationBarHidden(true);

        // Every run starts without undo snapshots.
        FilesUtils::removeAllFilesInFolder(FilesUtils::getUndoFolder());
        // Nor with the files of sharing runs that were killed before their end.
        SharingViewController::removeAbandonedRunFolders();

        std::weak_ptr<NavigationController> navigation = self->navigation_;
        RunLoop::main().callAfter(kStepDelay, [weak, navigation] {
            auto delegate = weak.lock();
            auto controller = navigation.lock();
            if (delegate && controller) {
                delegate->finishWithNC(controller);
            }
        });
    };
    // The first start unpacks them, and waits for the disk to hold them,
    // off the interface thread while the splash shows.
    Dispatch::globalQueue(QueuePriority::High).async([buildLibrary] {
        FilesUtils::createAllSubcategoriesForInApp();
        Dispatch::mainQueue().async(buildLibrary);
    });
}

bool AppDelegate::handleOpenURL(const std::string& url) {
    return DropBoxSharer::sharedDropBoxSharer()->handleOpenURL(url, [](bool linked) {
        if (linked) {
            log("App linked successfully!");
        }
        NotificationCenter::defaultCenter().postNotificationName(
            ServiceSharer::kServicesWasUpdatedNotification);
    });
}

void AppDelegate::finishWithNC(const std::shared_ptr<NavigationController>& navigationController) {
    const auto shown = navigationController->view();
    shown->setAlpha(0);
    StatusBar::sharedStatusBar()->setStatusBarHidden(false);
    StatusBarOverlay::sharedOverlay()->setBarStyle(StatusBarStyle::BlackOpaque);
    window_->setRootViewController(navigationController);
    std::weak_ptr<AppDelegate> weak = shared_from_this();
    View::animate(
        kFadeInDuration, [shown] { shown->setAlpha(1); },
        [weak](bool) {
            if (auto delegate = weak.lock()) {
                delegate->animationDidStop();
            }
        });
}

void AppDelegate::animationDidStop() {
    if (splash_) {
        splash_->removeFromSuperview();
        splash_ = nullptr;
        log("Splash removed");
    }
}

void AppDelegate::blockScreen(const Notification& notification) {
    if (!window_) {
        return;
    }
    // Only its own block's end lifts an overlay: one without a block would stay.
    const auto id = ScreenBlock::idOf(notification);
    if (!id) {
        log("BlockScreen without a block: no overlay is raised");
        return;
    }
    auto overlay = ProgressOverlay::showOverView(window_, true);
    if (const std::string label = ScreenBlock::labelOf(notification); !label.empty()) {
        overlay->setLabelText(label);
    }
    blockOverlays_[*id] = overlay;
}

void AppDelegate::unblockScreen(const Notification& notification) {
    const auto id = ScreenBlock::idOf(notification);
    const auto found = id ? blockOverlays_.find(*id) : blockOverlays_.end();
    if (found == blockOverlays_.end()) {
        return;
    }
    const auto overlay = found->second.lock();
    blockOverlays_.erase(found);
    if (overlay) {
        overlay->hide(true);
    }
}

std::string AppDelegate::describeScreen() const {
    std::string screen = splash_ ? "splash" : "library";
    std::string page = "-";
    if (!splash_ && rootController_) {
        screen = rootController_->shownScreen();
        page = rootController_->shownPage();
    }
    const std::string turn = rootController_ && rootController_->canTurnPage() ? "on" : "off";
    std::string overlay = "none";
    if (window_) {
        // A fading overlay still takes every touch: it counts until it is gone.
        for (const auto& view : window_->subviews()) {
            if (auto shown = std::dynamic_pointer_cast<ProgressOverlay>(view)) {
                overlay = shown->labelText().empty() ? "(no label)" : shown->labelText();
            }
        }
    }
    return "screen=" + screen + "; page=" + page + "; turn=" + turn + "; overlay=" + overlay;
}

void AppDelegate::applicationDidEnterBackground() {
    log("Application: background");
    NotificationCenter::defaultCenter().postNotificationName(kApplicationWillResignActiveNotification);
    // The open notebook is not written here: closing it and the auto-save do that.
    InAppManager::sharedInAppManager()->storeData();
}

void AppDelegate::applicationWillEnterForeground() {
    log("Application: foreground");
    Ventiro::sharedInstance()->restoreFromBackground();
    NotificationCenter::defaultCenter().postNotificationName(kApplicationWillEnterForegroundNotification);
}

void AppDelegate::applicationWillTerminate() {
    if (terminated_) {
        return;
    }
    terminated_ = true;
    // A quit right after the launch can come while the warm-up still loads.
    finishLibraryWarmUp();
    // Nothing that waits on the outside world may hold the exit: the process
    // joins its waiting threads as it ends, and a stalled server would keep
    // a transfer for its time-out.
    Dispatch::setWaitingThreadsStopped(true);
    NotificationCenter::defaultCenter().postNotificationName(kApplicationWillTerminateNotification);
    // Quitting must not lose the open notebook: it is closed and written
    // the same way the close button does it.
    if (rootController_) {
        rootController_->saveOpenNotebookNow();
    }
    InAppManager::sharedInAppManager()->storeData();
    // The loop takes no more turns: the settings changed during this one are
    // handed to their writer now, and every queued write ends before the exit.
    UserDefaults::standardUserDefaults().queuePendingWrite();
    Dispatch::waitUntilQueuesIdle();
}

} // namespace scribora
