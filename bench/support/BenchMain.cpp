// The main of every benchmark: headless Qt and EGL, as in the tests. A
// benchmark that needs its own main simply defines one; this one is taken
// from the static library only when none is. The allocator is set up as the
// application's start sets it.
#include "platform/foundation/FoundationStart.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("EGL_PLATFORM", "surfaceless", 0);
    platform::keepPageImagesInTheHeap();
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
