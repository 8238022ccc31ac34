// The registry's start: reading 200 stored notebooks (with the check for
// files no notebook names) and sorting them for the library.

#include "bench/support/StoredNotebooks.h"
#include "model/NotesManager.h"
#include "platform/foundation/Folders.h"
#include "tests/support/TestEnvironment.h"

#include <benchmark/benchmark.h>

namespace {

using scribora::NotesManager;

// Sets up the stored library a benchmark reads: it points the application's home at a temporary
// folder, creates the standard folders there and writes `count` notebooks into it.
class StoredNotebooks {
public:
    explicit StoredNotebooks(int count) {
        // Home must be set before `createAll`, or the folders and the stored notebooks would land
        // outside the temporary folder.
        platform::Folders::setHome(folder.path());
        platform::Folders::createAll();
        bench_support::storeNotebooks(count, 5);
    }
    testing_support::TemporaryFolder folder;
};

void ReadAndSort200Notebooks(benchmark::State& state) {
    testing_support::TestEnvironment env;
    StoredNotebooks stored(200);
    for (auto _ : state) {
        // Each iteration creates a new manager, so reading all 200 notebooks from disk is timed
        // every time, not only the first.
        auto manager = NotesManager::create();
        auto sorted = manager->getSortedNotes();
        // A count other than 200 means some notebooks were not read, and the run stops with an
        // error rather than timing partial work.
        if (sorted.size() != 200) {
            state.SkipWithError("read failed");
            return;
        }
        benchmark::DoNotOptimize(sorted);
    }
}

void Sort200Notebooks(benchmark::State& state) {
    testing_support::TestEnvironment env;
    StoredNotebooks stored(200);
    auto manager = NotesManager::create();
    int type = 0;
    for (auto _ : state) {
        // `type ^= 1` alternates the sorting type between 1 (first iteration) and 0, so each
        // iteration asks for an order other than the one just used.
        manager->setSortingType(type ^= 1);
        benchmark::DoNotOptimize(manager->getSortedNotes());
    }
}

} // namespace

BENCHMARK(ReadAndSort200Notebooks)->Unit(benchmark::kMillisecond);
BENCHMARK(Sort200Notebooks)->Unit(benchmark::kMicrosecond);
