/*
 * Runs work on the caller and on at most min(helpers, cores) extra threads, and joins them all
 * before returning.
 */
#include "platform/foundation/HelperThreads.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace platform {

void runWithHelpers(std::size_t helpers, const std::function<void()>& work) {
    // hardware_concurrency may report 0, and max turns that into one core; for example, helpers=3
    // on 8 cores starts 3 threads.
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> threads;
    threads.reserve(std::min(helpers, cores));
    for (std::size_t i = 0; i < helpers && i < cores; ++i) {
        threads.emplace_back(work);
    }
    work();
    for (auto& thread : threads) {
        thread.join();
    }
}

} // namespace platform
