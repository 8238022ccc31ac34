// scribora: the desktop host of the notes application.
#include "app/BackgroundWatcher.h"
#include "app/HostWindow.h"
#include "app/SaveLoop.h"
#include "app/SettleProbe.h"
#include "app/TerminationSignals.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FoundationStart.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/QtRunLoopDriver.h"
#include "platform/foundation/RunLoop.h"
#include "platform/security/SecretStoreQueue.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "shell/AppDelegate.h"
#include "shell/LibraryWarmUp.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

bool hasDisplay() {
    const char* qpa = std::getenv("QT_QPA_PLATFORM");
    if (qpa && *qpa) {
        return true;
    }
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

// "--scale 1" or "--scale 2" asks for a screen scale; 0 lets the display decide.
double scaleFromArguments(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--scale") == 0) {
            return std::strcmp(argv[i + 1], "2") == 0 ? 2 : 1;
        }
    }
    return 0;
}

bool hasArgument(int argc, char** argv, const char* name) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0) {
            return true;
        }
    }
    return false;
}

// "--settle-probe FD": the pipe the end-to-end tests ask on; -1 without it.
int settleProbeInput(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--settle-probe") == 0) {
            char* end = nullptr;
            const long fd = std::strtol(argv[i + 1], &end, 10);
            return end != argv[i + 1] && *end == '\0' && fd > STDERR_FILENO ? static_cast<int>(fd) : -1;
        }
    }
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    // The tests' probe socket is never handed to a program started from here,
    // not even one the toolkit's own start runs (a bus launcher).
    const int settleInput = settleProbeInput(argc, argv);
    if (settleInput >= 0) {
        ::fcntl(settleInput, F_SETFD, ::fcntl(settleInput, F_GETFD) | FD_CLOEXEC);
    }
    if (!hasDisplay()) {
        std::fprintf(stderr, "scribora: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                             "Start it from a desktop session, or under Xvfb: xvfb-run ./run.sh\n");
        return 2;
    }
    platform::keepPageImagesInTheHeap();
    std::string startError;
    if (!platform::startFoundation(std::vector<std::string>(argv, argv + argc), &startError)) {
        std::fprintf(stderr, "scribora: %s\n", startError.c_str());
        return 2;
    }
    // Every motion is a point of a stroke: moves merged while the app was busy
    // would cut the corners of what the pen drew.
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
    const double scale = scaleFromArguments(argc, argv);
    // Two pixels a point on an ordinary display too: the window itself doubles,
    // as it does on a HiDPI one (unless the user set Qt's own factor).
    if (scale == 2 && !qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
        qputenv("QT_SCALE_FACTOR", "2");
    }
    QGuiApplication app(argc, argv);
    platform::RunLoop::installMain(std::make_shared<platform::SteadyClock>());
    platform::QtRunLoopDriver driver(platform::RunLoop::main());

    auto delegate = scribora::AppDelegate::create();
    delegate->didFinishLaunching(platform::Screen::mainScreen().bounds());
    HostWindow host(delegate->window(), scale);
    host.show();
    // A minimised, hidden or unmapped window is the application in the background.
    BackgroundWatcher background(
        host, [delegate] { delegate->applicationDidEnterBackground(); },
        [delegate] { delegate->applicationWillEnterForeground(); });
    // Only for the kill tests (see the README): saves without end.
    const auto saveLoop = hasArgument(argc, argv, "--save-loop") ? SaveLoop::start(delegate) : nullptr;
    // Only for the end-to-end tests: answers when the screen has settled.
    const auto settleProbe =
        settleInput >= 0 ? std::make_unique<SettleProbe>(host, settleInput,
                                                         [delegate] { return delegate->describeScreen(); })
                         : nullptr;
    // Closing the window, Ctrl+Q and a stop signal all end the event loop;
    // the delegate then saves an open notebook before the process ends.
    QObject::connect(&app, &QGuiApplication::aboutToQuit,
                     [delegate] { delegate->applicationWillTerminate(); });
    TerminationSignals stopSignals([](int) { QCoreApplication::quit(); });
    platform::log("Scribora is running");
    const int status = app.exec();
    // After the quit's saves: the keyring lane's changes get their bounded
    // time to reach the store, and a warm-up step still running ends before
    // the toolkit it uses goes.
    platform::SecretStoreQueue::shared().finishForQuit(platform::SecretStoreQueue::kQuitWait);
    if (!scribora::waitForLibraryWarmUpEnd()) {
        // The toolkit cannot go while a step still uses it: with the saves
        // done, the process ends here without taking it down.
        platform::Dispatch::waitUntilQueuesIdle();
        platform::log("Quit: the library warm-up is still running; the process ends without it");
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
