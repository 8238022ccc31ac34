// The main of every benchmark: headless Qt and EGL, as in the tests. A
// benchmark that needs its own main simply defines one (and calls
// bench/support/BenchRun.h); this one is taken from the static library only
// when none is. The allocator is set up as the application's start sets it.
#include "bench/support/BenchRun.h"

int main(int argc, char** argv) {
    bench_support::prepareBenchmarkProcess();
    return bench_support::runBenchmarks(argc, argv);
}
