// The first start's unpacking of the bundle's 22 pack archives into a fresh
// paper folder (behind the splash, on the main thread), and the listings the
// paper chooser runs on every category.

#include "model/FilesUtils.h"
#include "platform/ui/Screen.h"
#include "tests/support/TestEnvironment.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

#include <filesystem>

namespace {

using scribora::FilesUtils;

// Each iteration deletes the paper folder with the timer paused, then times one full unpacking
// into the now empty folder. After the loop, a count other than 15 categories marks the run as
// failed, since the listings would then have nothing to measure.
void FirstStartUnpacking(benchmark::State& state) {
    testing_support::TestEnvironment env;
    const std::string paperFolder = FilesUtils::getLibraryFolder() + "/InApp";
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(paperFolder);
        state.ResumeTiming();
        FilesUtils::createAllSubcategoriesForInApp();
    }
    if (FilesUtils::getCategories().size() != 15) {
        state.SkipWithError("the bundle's packs are missing; build scribora_bundle");
    }
}
// UseRealTime makes the reported time wall-clock time rather than processor time.
BENCHMARK(FirstStartUnpacking)->Unit(benchmark::kMillisecond)->UseRealTime();

// The papers are unpacked once, outside the timed loop. Each iteration then lists the files and
// thumbnails of every category. The summed counts go to DoNotOptimize so that the listing calls
// are not dropped as unused.
void ListEveryCategory(benchmark::State& state) {
    testing_support::TestEnvironment env;
    FilesUtils::createAllSubcategoriesForInApp();
    const int count = static_cast<int>(FilesUtils::getCategories().size());
    for (auto _ : state) {
        std::size_t files = 0;
        for (int index = 0; index < count; ++index) {
            files += FilesUtils::getFilesListInCategory(index).size();
            files += FilesUtils::getThumbsFilesListInCategory(index).size();
        }
        benchmark::DoNotOptimize(files);
    }
}
BENCHMARK(ListEveryCategory)->Unit(benchmark::kMicrosecond);

// Builds the thumbnail items of category 0 only, at whatever scale the main screen has at that
// moment.
void ThumbnailsOfOneCategory(benchmark::State& state) {
    testing_support::TestEnvironment env;
    FilesUtils::createAllSubcategoriesForInApp();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            FilesUtils::getThumbsItemsInCategory(0, platform::Screen::mainScreen().scale()));
    }
}
BENCHMARK(ThumbnailsOfOneCategory)->Unit(benchmark::kMillisecond);

} // namespace
