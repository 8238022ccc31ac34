#pragma once
// The application delegate: starts the application in three timed steps on
// the main run loop (window and splash; services and model; the library
// fading in over the splash), shows and hides the blocking progress overlay
// for everyone ("BlockScreen" / "UnblockScreen"), tells the user in the
// status bar how each pack download ended, and handles leaving: the pack
// catalogue is stored, and an open notebook is saved through the same path
// as closing it before the process ends. URLs handed to the application go
// to the file host's sign-in.

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Geometry.h"
#include "platform/services/CrashReporter.h"
#include "shell/PackDownloadMessages.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class NavigationController;
class ProgressOverlay;
class Reachability;
class Window;
} // namespace platform

namespace scribora {

class CommonViewController;
class SplashScreen;

class AppDelegate : public platform::CrashReporterDelegate, public std::enable_shared_from_this<AppDelegate> {
public:
    static std::shared_ptr<AppDelegate> create();
    ~AppDelegate() override;
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // Step 1: the window of `screenBounds` with the splash; step 2 follows
    // after kStepDelay.
    bool didFinishLaunching(const platform::Rect& screenBounds);
    // Step 2: services, paper packs, catalogue, registry, the library's
    // controller, the undo folder; step 3 follows after kStepDelay.
    void initApplication();
    // Step 3: the library fades in over the splash.
    void finishWithNC(const std::shared_ptr<platform::NavigationController>& navigationController);
    void animationDidStop();

    // A block's overlay is lifted by that block's end only (platform::ScreenBlock);
    // a "BlockScreen" without a block raises none, an "UnblockScreen" without
    // one lifts none.
    void blockScreen(const platform::Notification& notification);
    void unblockScreen(const platform::Notification& notification);

    // What the screen shows, for the end-to-end tests' settle probe:
    // "screen=<library|notebook|store|More|splash>; page=<n/m|grid|moving|->;
    // turn=<on|off> (the page-turn arrows); overlay=<label of the topmost overlay, or none>".
    std::string describeScreen() const;

    // A URL handed to the application (the browser's return from the file
    // host's sign-in): true when the file host takes it; once its sign-in has
    // settled "ServicesWasUpdated" is posted. Any other URL: false, nothing posted.
    bool handleOpenURL(const std::string& url);

    // The host's window went out of sight (the catalogue is stored) or came
    // back; each posts its platform event for the clients that follow it.
    void applicationDidEnterBackground();
    void applicationWillTerminate();
    // The message client resumes; the badge client hears the event.
    void applicationWillEnterForeground();

    const std::shared_ptr<platform::Window>& window() const { return window_; }
    const std::shared_ptr<SplashScreen>& splash() const { return splash_; }
    const std::shared_ptr<CommonViewController>& rootController() const { return rootController_; }
    const std::shared_ptr<platform::NavigationController>& navigationController() const {
        return navigation_;
    }
    const std::shared_ptr<platform::Reachability>& reachability() const { return reachability_; }

    static constexpr double kStepDelay = 1.0;
    static constexpr double kFadeInDuration = 1.0;
    // The maker's prefix of the message client's keychain access group.
    static constexpr const char* kKeychainTeamPrefix = "K7P2V9X4ZQ.";

private:
    AppDelegate() = default;

    std::shared_ptr<platform::Window> window_;
    std::shared_ptr<SplashScreen> splash_;
    std::shared_ptr<CommonViewController> rootController_;
    std::shared_ptr<platform::NavigationController> navigation_;
    std::shared_ptr<platform::Reachability> reachability_;
    bool terminated_ = false;
    std::map<long long, std::weak_ptr<platform::ProgressOverlay>> blockOverlays_;
    PackDownloadMessages packDownloadMessages_;
};

} // namespace scribora
