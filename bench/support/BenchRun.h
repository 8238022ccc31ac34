#pragma once
// What every benchmark main does: headless Qt and EGL as in the tests, the
// allocator set up as the application's start sets it, then the benchmarks
// the command line selects. A main of its own calls it for its benchmark run.

namespace bench_support {

// Sets the environment and the allocator; before Qt is made.
void prepareBenchmarkProcess();
// Runs the benchmarks with Qt made; the process's exit status.
int runBenchmarks(int argc, char** argv);

} // namespace bench_support
