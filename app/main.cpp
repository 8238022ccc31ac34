// scribora: the desktop host of the notes application.
#include "platform/foundation/FoundationStart.h"
#include "platform/foundation/QtRunLoopDriver.h"
#include "platform/foundation/RunLoop.h"

#include <QGuiApplication>
#include <QRasterWindow>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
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

} // namespace

int main(int argc, char** argv) {
    if (!hasDisplay()) {
        std::fprintf(stderr, "scribora: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                             "Start it from a desktop session, or under Xvfb: xvfb-run ./run.sh\n");
        return 2;
    }
    std::string startError;
    if (!platform::startFoundation(std::vector<std::string>(argv, argv + argc), &startError)) {
        std::fprintf(stderr, "scribora: %s\n", startError.c_str());
        return 2;
    }
    QGuiApplication app(argc, argv);
    platform::RunLoop::installMain(std::make_shared<platform::SteadyClock>());
    platform::QtRunLoopDriver driver(platform::RunLoop::main());

    QRasterWindow window;
    window.setTitle("Scribora");
    window.resize(768, 1024);
    window.show();
    return app.exec();
}
