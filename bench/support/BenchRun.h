#pragma once
// What every benchmark main does: headless Qt and EGL as in the tests, the
// allocator set up as the application's start sets it, then the benchmarks
// the command line selects. A main of its own calls it for its benchmark run.

namespace bench_support {

// Sets the environment and the allocator; before Qt is made.
void prepareBenchmarkProcess();
// Runs the benchmarks with Qt made; the process's exit status.
int runBenchmarks(int argc, char** argv);

// A quick pass (SCRIBORA_BENCH_QUICK=1, as the test run sets it): every case
// runs once, only to show that it still runs to its end.
bool quickPass();
// The iterations a case asks for, or one in a quick pass.
int iterations(int count);

} // namespace bench_support
