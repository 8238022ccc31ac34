#pragma once
// A start of the application as the launch runs it: the splash's step (its
// second waited out, not counted), then, timed, the services-and-model step,
// the library installed and its first frame drawn, without the one-second
// wait between them. The registry starts afresh each time.
// The wait for the paper packs, off the interface thread, is counted.

#include "model/NotesManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "shell/AppDelegate.h"

#include <chrono>
#include <memory>
#include <thread>

namespace bench_support {

struct StartedApp {
    std::shared_ptr<scribora::AppDelegate> app;
    double seconds = 0; // from the services step to the first frame
};

inline StartedApp startToFirstFrame(platform::BitmapContext& frame) {
    scribora::NotesManager::resetShared();
    auto app = scribora::AppDelegate::create();
    app->didFinishLaunching(platform::Rect(0, 0, 768, 1024));
    // The splash's step as the launch runs it: a turn of the loop, its
    // second in real time, then what was posted meanwhile; none of it counted.
    platform::RunLoop::main().runDue();
    std::this_thread::sleep_for(std::chrono::duration<double>(scribora::AppDelegate::kStepDelay));
    platform::RunLoop::main().runDue();
    const auto start = std::chrono::steady_clock::now();
    app->initApplication();
    // The library is built once the paper packs are in place, off the
    // interface thread: its turn of the loop comes when they are.
    while (!app->navigationController()) {
        if (platform::RunLoop::main().runDue() == 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }
    app->finishWithNC(app->navigationController());
    app->window()->renderFrame(frame);
    return {app, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
}

} // namespace bench_support
