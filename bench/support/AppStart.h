#pragma once
// A start of the application as the launch runs it, without its one-second
// waits: the services-and-model step, the library installed and its first
// frame drawn. The registry starts afresh each time.

#include "model/NotesManager.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "shell/AppDelegate.h"

#include <chrono>
#include <memory>

namespace bench_support {

struct StartedApp {
    std::shared_ptr<scribora::AppDelegate> app;
    double seconds = 0; // from the services step to the first frame
};

inline StartedApp startToFirstFrame(platform::BitmapContext& frame) {
    scribora::NotesManager::resetShared();
    auto app = scribora::AppDelegate::create();
    app->didFinishLaunching(platform::Rect(0, 0, 768, 1024));
    const auto start = std::chrono::steady_clock::now();
    app->initApplication();
    app->finishWithNC(app->navigationController());
    app->window()->renderFrame(frame);
    return {app, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
}

} // namespace bench_support
