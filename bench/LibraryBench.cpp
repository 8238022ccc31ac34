// The library's start and its title search.
//
// StartToFirstFrame200Notebooks: with 200 stored notebooks of 10 pages each, the time from
// the start of the services-and-model step to the library's first drawn
// frame (the splash's second before it waited out but not counted, the
// second after it left out), against the bare registry read
// of the same notebooks; the counter "ratio" is that quotient (goal <= 1.5).
// SearchKeystroke1000Titles: one edit in the search field over 1,000 titles,
// until the result is shown on the main thread (goal: under 8.3 ms, one
// frame at 120 Hz).

#include "bench/support/AppStart.h"
#include "bench/support/BenchRun.h"
#include "bench/support/StoredNotebooks.h"
#include "model/FilesUtils.h"
#include "model/Note.h"
#include "model/NotesManager.h"
#include "platform/foundation/Folders.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "shell/AppDelegate.h"
#include "shell/CommonViewController.h"
#include "shell/SearchBar.h"
#include "shell/UICustomTextField.h"
#include "tests/support/TestEnvironment.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace scribora;
using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

void StartToFirstFrame200Notebooks(benchmark::State& state) {
    testing_support::TestEnvironment env;
    testing_support::TemporaryFolder home;
    platform::Folders::setHome(home.path());
    platform::Folders::createAll();
    bench_support::storeNotebooks(200, 10);
    platform::BitmapContext frame({768, 1024}, 1, platform::Opacity::Opaque);
    // Paper packs unpacked once, as after the first start.
    FilesUtils::createAllSubcategoriesForInApp();
    double startTotal = 0;
    double readTotal = 0;
    for (auto _ : state) {
        const auto [app, took] = bench_support::startToFirstFrame(frame);
        startTotal += took;

        state.PauseTiming();
        const auto read = Clock::now();
        auto registry = NotesManager::create();
        benchmark::DoNotOptimize(registry->getSortedNotes());
        readTotal += seconds(read);
        if (app->rootController()->dataProvider().size() != 200) {
            state.SkipWithError("library incomplete");
            return;
        }
        state.ResumeTiming();
    }
    state.counters["ratio"] = readTotal > 0 ? startTotal / readTotal : 0;
    NotesManager::resetShared();
}

void SearchKeystroke1000Titles(benchmark::State& state) {
    testing_support::TestEnvironment env;
    bench_support::storeNotebooks(1000, 1);
    NotesManager::resetShared();
    NotesManager::sharedNotesManager();
    auto bar = platform::View::create<SearchBar>();
    auto shown = std::make_shared<std::size_t>(0);
    auto counter = std::make_shared<int>(0);
    bar->setSearchComplete(platform::TargetAction<const SearchBar::Notes&>(
        counter, [shown](int& answers, const SearchBar::Notes& notes) {
            ++answers;
            *shown = notes.size();
        }));
    int i = 0;
    for (auto _ : state) {
        const int before = *counter;
        bar->textField()->setText(i++ % 2 ? "book 1" : "book 12");
        bar->updateLabelUsingContentsOfTextField();
        while (*counter == before) {
            env.runUntilIdle();
        }
    }
    benchmark::DoNotOptimize(*shown);
    NotesManager::resetShared();
}

} // namespace

BENCHMARK(StartToFirstFrame200Notebooks)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench_support::iterations(5));
BENCHMARK(SearchKeystroke1000Titles)->Unit(benchmark::kMicrosecond);
