#pragma once
// The main thread's part of a share: the destination shares the PDF at
// `pdfPath` once per iteration while the test loop runs, and the counters
// give the main thread's processor time against the share's whole time.

#include "bench/support/Median.h"
#include "bench/support/ProcessMeasures.h"
#include "sharing/ShareItem.h"
#include "sharing/SharingDestination.h"
#include "tests/support/TestEnvironment.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace bench_support {

inline void measureMainThreadShare(benchmark::State& state, scribora::SharingDestination& destination,
                                   const std::string& pdfPath, const std::string& fileName,
                                   testing_support::TestEnvironment& env) {
    struct Answers {
        int done = 0;
        void answered() { ++done; }
    };
    auto answers = std::make_shared<Answers>();
    destination.setDoneSelector({answers, &Answers::answered});
    auto item = std::make_shared<scribora::ShareItem>();
    item->setPdfToShare(pdfPath);
    item->setUserInfo(fileName);
    std::vector<double> mainThread;
    std::vector<double> whole;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = threadSeconds();
        destination.share(item);
        while (destination.isSharing()) {
            env.runUntilIdle();
        }
        mainThread.push_back(threadSeconds() - cpuStart);
        whole.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    if (answers->done != static_cast<int>(state.iterations())) {
        state.SkipWithError("a share did not end in done");
        return;
    }
    state.counters["main_thread_ms"] = 1000 * median(mainThread);
    state.counters["share_ms"] = 1000 * median(whole);
    state.counters["ratio"] = median(mainThread) / median(whole);
}

} // namespace bench_support
