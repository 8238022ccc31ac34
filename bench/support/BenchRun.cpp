/*
 * Sets up and runs the Google Benchmark process. prepareBenchmarkProcess must come before
 * runBenchmarks makes the QGuiApplication. quickPass reads SCRIBORA_BENCH_QUICK, and both
 * iterations and runBenchmarks depend on it.
 */
#include "bench/support/BenchRun.h"

#include "platform/foundation/FoundationStart.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>
#include <vector>

namespace bench_support {

void prepareBenchmarkProcess() {
    // The final 0 keeps any value already in the environment, so a caller can still pick another
    // platform.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("EGL_PLATFORM", "surfaceless", 0);
    platform::keepPageImagesInTheHeap();
}

bool quickPass() {
    const char* quick = std::getenv("SCRIBORA_BENCH_QUICK");
    return quick && std::string(quick) == "1";
}

int iterations(int count) {
    return quickPass() ? 1 : count;
}

int runBenchmarks(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // A case without a count of its own stops after its first iteration.
    std::vector<char*> arguments(argv, argv + argc);
    std::string shortest = "--benchmark_min_time=0.000001";
    if (quickPass()) {
        arguments.push_back(shortest.data());
    }
    argc = int(arguments.size());
    // argv stays null-terminated past argc, as main's own argv is.
    arguments.push_back(nullptr);
    argv = arguments.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace bench_support
