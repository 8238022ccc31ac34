#include "editor/ParallelBands.h"

#include "platform/foundation/Dispatch.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace scribora {

namespace {

struct Bands {
    std::size_t count = 0;
    // Only touched for a band taken below count, which the caller waits for.
    const std::function<void(std::size_t)>* work = nullptr;
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::condition_variable allDone;
    std::size_t done = 0;

    void run() {
        for (std::size_t band = next++; band < count; band = next++) {
            (*work)(band);
            std::lock_guard lock(mutex);
            if (++done == count) {
                allDone.notify_all();
            }
        }
    }
};

} // namespace

void runParallelBands(std::size_t count, std::size_t helpers, const std::function<void(std::size_t)>& work) {
    if (count == 0) {
        return;
    }
    // Shared: a helper that starts after the last band finds none left, and
    // the state must still be there for it.
    auto bands = std::make_shared<Bands>();
    bands->count = count;
    bands->work = &work;
    for (std::size_t i = 0; i < helpers && i + 1 < count; ++i) {
        platform::Dispatch::globalQueue(platform::QueuePriority::High).async([bands] { bands->run(); });
    }
    bands->run();
    std::unique_lock lock(bands->mutex);
    bands->allDone.wait(lock, [&] { return bands->done == count; });
}

} // namespace scribora
